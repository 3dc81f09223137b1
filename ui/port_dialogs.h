#pragma once

#include <QDialog>
#include <vector>

#include "core/platform/ui_port.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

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

// An effect's parameters as a plain form: one number per parameter and the
// "&Effect for only selection" box.
class EffectFormDialog : public QDialog {
    Q_OBJECT
  public:
    explicit EffectFormDialog(const EffectDialogRequest& request, QWidget* parent = nullptr);
    // Writes the values and the selection-only choice back.
    void TakeInto(EffectDialogRequest& request) const;

  private:
    std::vector<QDoubleSpinBox*> values_;
    QCheckBox* selectionOnly_;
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
