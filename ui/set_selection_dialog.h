#pragma once

#include <QDialog>

#include "view/set_selection_form.h"
#include "view/view_host.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace orvando {

// "Set Selection": the selection's start and end typed as times or frame numbers, and the
// selected channel. The widgets only show the form and pass the user's typing to it.
class SetSelectionDialog : public QDialog {
    Q_OBJECT
  public:
    explicit SetSelectionDialog(const SelectionDialogValues& values, QWidget* parent = nullptr);

    // What OK gives back, read from the edits as they are now.
    SelectionDialogValues Values() const { return form_.Accept(); }

  private:
    void ShowPositions();

    SetSelectionForm form_;
    QLineEdit* start_;
    QLineEdit* end_;
    QComboBox* format_;
    QComboBox* channel_;
};

// Runs the dialog modally over `parent`. On OK `values` takes the positions (in order,
// within the wave) and the channel, and the result is true; Cancel leaves them alone.
bool RunSetSelectionDialog(QWidget* parent, SelectionDialogValues* values);

}  // namespace orvando
