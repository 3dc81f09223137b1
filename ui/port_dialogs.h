#pragma once

#include <QDialog>
#include <vector>

#include "core/platform/ui_port.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;

namespace orvando {

// One choice among radio buttons (the modes of Edit from Out File and of the drop dialog):
// disabled options are greyed, the preselected one is checked.
class ChoiceDialog : public QDialog {
    Q_OBJECT
  public:
    explicit ChoiceDialog(const ChoiceRequest& request, QWidget* parent = nullptr);
    int Chosen() const;

  private:
    QButtonGroup* options_;
};

// A dialog a plug-in describes as data: a labelled drop-down list per list field, a check
// box per check field.
class PluginDialogWindow : public QDialog {
    Q_OBJECT
  public:
    explicit PluginDialogWindow(const PluginDialog& dialog, QWidget* parent = nullptr);
    // Writes the chosen entries and checks back.
    void TakeInto(PluginDialog& dialog) const;

  private:
    // One per field, in order; the one of the other kind is null.
    std::vector<QComboBox*> lists_;
    std::vector<QCheckBox*> checks_;
};

}  // namespace orvando
