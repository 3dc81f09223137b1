/*
 * Builds two modal-style Qt dialogs from plain request structures: a single choice among radio
 * buttons, and a form of drop-down lists and check boxes. Each constructor turns the request into
 * widgets and ends with the OK and Cancel row, whose buttons only accept or reject the dialog.
 * Results are read back separately, through Chosen or TakeInto, and neither checks whether the
 * dialog was accepted, so the caller has to.
 */
#include "ui/port_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace orvando {

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// OK and Cancel at the bottom of `layout`.
void AddOkCancel(QDialog* dialog, QBoxLayout* layout) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
}

QString TitleOr(const std::string& title) {
    return title.empty() ? QStringLiteral("Orvando") : Text(title);
}

}  // namespace

ChoiceDialog::ChoiceDialog(const ChoiceRequest& request, QWidget* parent) : QDialog(parent) {
    setWindowTitle(TitleOr(request.title));
    auto* layout = new QVBoxLayout(this);
    options_ = new QButtonGroup(this);
    for (size_t i = 0; i < request.options.size(); ++i) {
        auto* radio = new QRadioButton(Text(request.options[i].text), this);
        radio->setEnabled(request.options[i].enabled);
        // The button's id is its index in request.options, which is what lets request.selected be
        // looked up below and Chosen return an option index.
        options_->addButton(radio, int(i));
        layout->addWidget(radio);
    }
    // A preselection that cannot be chosen gives way to the first option that can.
    QAbstractButton* checked = options_->button(request.selected);
    // With options 0 disabled and 1 enabled, a selected of 0 or 9 ends up as 1. If no option is
    // enabled, nothing is checked.
    if (!checked || !checked->isEnabled()) {
        checked = nullptr;
        for (QAbstractButton* radio : options_->buttons())
            if (radio->isEnabled()) {
                checked = radio;
                break;
            }
    }
    if (checked) checked->setChecked(true);
    AddOkCancel(this, layout);
}

int ChoiceDialog::Chosen() const {
    // −1 when no button is checked.
    return options_->checkedId();
}

PluginDialogWindow::PluginDialogWindow(const PluginDialog& dialog, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(Text(dialog.title));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    for (const PluginDialog::Field& field : dialog.fields) {
        QComboBox* list = nullptr;
        QCheckBox* check = nullptr;
        if (field.kind == PluginDialog::Field::Kind::List) {
            list = new QComboBox(this);
            for (const std::string& item : field.items)
                list->addItem(Text(item));
            // An index out of range leaves Qt's own choice, the first item: 7 in a list of three
            // shows item 0.
            if (field.selected >= 0 && field.selected < list->count())
                list->setCurrentIndex(field.selected);
            auto* label = new QLabel(Text(field.label), this);
            label->setBuddy(list);
            form->addRow(label, list);
        } else {
            check = new QCheckBox(Text(field.label), this);
            check->setChecked(field.checked);
            form->addRow(check);
        }
        // One entry goes into both vectors per field, null in the one that does not apply, so
        // position i matches dialog.fields[i] in TakeInto.
        lists_.push_back(list);
        checks_.push_back(check);
    }
    AddOkCancel(this, layout);
}

void PluginDialogWindow::TakeInto(PluginDialog& dialog) const {
    for (size_t i = 0; i < dialog.fields.size() && i < lists_.size(); ++i) {
        // An empty list has current index −1, and the field then keeps its old selection.
        if (lists_[i] && lists_[i]->currentIndex() >= 0)
            dialog.fields[i].selected = lists_[i]->currentIndex();
        if (checks_[i]) dialog.fields[i].checked = checks_[i]->isChecked();
    }
}

}  // namespace orvando
