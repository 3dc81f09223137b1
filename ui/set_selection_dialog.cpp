/*
 * Builds a modal form in which the user types a start and an end and picks a format and a channel.
 * The constructor fills the widgets from form_ first and connects them afterwards; from then on
 * edits go straight into form_, and a change of format makes both positions be shown again.
 * RunSetSelectionDialog reads the result back from form_ once exec has ended with OK.
 */
#include "ui/set_selection_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace orvando {

namespace {

QLineEdit* AddEdit(QDialog* dialog, QGridLayout* grid, int row, const QString& label,
                   const QString& name) {
    auto* edit = new QLineEdit(dialog);
    edit->setObjectName(name);
    // Large enough to read a time at a glance.
    edit->setFont(QFont(QStringLiteral("Arial"), 14));
    grid->addWidget(new QLabel(label, dialog), row, 0);
    grid->addWidget(edit, row, 1);
    return edit;
}

// No pointer to the value label is kept, so its text stays as it was at construction, whatever
// format is picked later.
void AddTotal(QDialog* dialog, QGridLayout* grid, int row, const QString& label,
              const std::string& text, const QString& name) {
    auto* value = new QLabel(QString::fromStdString(text), dialog);
    value->setObjectName(name);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(new QLabel(label, dialog), row, 0);
    grid->addWidget(value, row, 1);
}

// Takes no label text: column 0 of its row stays empty.
QComboBox* AddCombo(QDialog* dialog, QGridLayout* grid, int row, const QStringList& items,
                    const QString& name) {
    auto* combo = new QComboBox(dialog);
    combo->setObjectName(name);
    combo->addItems(items);
    grid->addWidget(combo, row, 1);
    return combo;
}

}  // namespace

SetSelectionDialog::SetSelectionDialog(const SelectionDialogValues& values, QWidget* parent)
    : QDialog(parent), form_(values) {
    setWindowTitle(QStringLiteral("Set Selection"));
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);

    start_ = AddEdit(this, grid, 0, QStringLiteral("Start"), QStringLiteral("startEdit"));
    end_ = AddEdit(this, grid, 1, QStringLiteral("End"), QStringLiteral("endEdit"));
    AddTotal(this, grid, 2, QStringLiteral("Total Sample"), form_.TotalFramesText(),
             QStringLiteral("totalFrames"));
    AddTotal(this, grid, 3, QStringLiteral("Total Time"), form_.TotalTimeText(),
             QStringLiteral("totalTime"));
    // In the order of PositionFormat.
    format_ = AddCombo(this, grid, 4, {QStringLiteral("時間"), QStringLiteral("サンプル")},
                       QStringLiteral("formatCombo"));
    format_->setCurrentIndex(static_cast<int>(form_.Format()));
    channel_ = AddCombo(
        this, grid, 5, {QStringLiteral("左のみ"), QStringLiteral("両方"), QStringLiteral("右のみ")},
        QStringLiteral("channelCombo"));
    // A channel the list does not have leaves it without a choice, and the caller's value
    // stands until the user picks one.
    const int channel = form_.Channel();
    // With three entries, 0 to 2 select one; 3 or -1 gives index -1.
    channel_->setCurrentIndex(channel >= 0 && channel < channel_->count() ? channel : -1);
    // Runs before the connections below, so showing the initial positions does not send their
    // texts back into form_ as if they had been typed.
    ShowPositions();

    connect(start_, &QLineEdit::textChanged,
            [this](const QString& text) { form_.SetStartText(text.toStdString()); });
    connect(end_, &QLineEdit::textChanged,
            [this](const QString& text) { form_.SetEndText(text.toStdString()); });
    connect(format_, &QComboBox::currentIndexChanged, [this](int index) {
        if (index < 0) return;
        // The format has to change first, because ShowPositions takes its texts from form_.
        form_.SetFormat(static_cast<PositionFormat>(index));
        ShowPositions();
    });
    connect(channel_, &QComboBox::currentIndexChanged, [this](int index) {
        if (index >= 0) form_.SetChannel(index);
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    start_->setFocus();
}

// Once the edits are connected, a setText that changes the text fires textChanged at once, so
// form_ gets its own start text back before the end text is asked for.
void SetSelectionDialog::ShowPositions() {
    start_->setText(QString::fromStdString(form_.StartText()));
    end_->setText(QString::fromStdString(form_.EndText()));
}

// `values` must not be null: it is read before the dialog is shown.
bool RunSetSelectionDialog(QWidget* parent, SelectionDialogValues* values) {
    SetSelectionDialog dialog(*values, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    *values = dialog.Values();
    return true;
}

}  // namespace orvando
