/*
 * Builds two dialogs whose widgets carry the user's choice until OK. The option dialog fills its
 * widgets from a Profile when it is constructed and writes them back in one batch from accept(),
 * so leaving it any other way changes nothing. The skin dialog stores nothing itself: its caller
 * reads Chosen() once exec() has returned.
 */
#include "ui/rec_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace orvando {

namespace {

constexpr const char* kSection = "Rec";

// The items are only suggestions. Because the box is editable, setCurrentText() puts any stored
// text into the edit, so a saved "25" that is not in the list is still shown and is written back
// unchanged by OK.
QComboBox* TimeCombo(const QStringList& items, const std::string& value, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->addItems(items);
    combo->setCurrentText(QString::fromStdString(value));
    return combo;
}

QStringList Numbers(std::initializer_list<int> values) {
    QStringList list;
    for (int v : values)
        list << QString::number(v);
    return list;
}

}  // namespace

RecOptionDialog::RecOptionDialog(Profile& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setWindowTitle(QStringLiteral("Rec Option"));
    useTimer_ = new QCheckBox(QStringLiteral("&Use Timer"), this);
    useTimer_->setChecked(settings.GetInt(kSection, "UseTimer", 0) != 0);
    hours_ = TimeCombo(Numbers({0, 1, 2}), settings.GetString(kSection, "TimerHour", "0"), this);
    minutes_ = TimeCombo(Numbers({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 15, 20, 30, 40, 50}),
                         settings.GetString(kSection, "TimerMinit", "0"), this);
    seconds_ = TimeCombo(Numbers({0, 10, 20, 30, 40, 50}),
                         settings.GetString(kSection, "TimerSec", "0"), this);
    auto* times = new QFormLayout;
    times->addRow(QStringLiteral("Hours"), hours_);
    times->addRow(QStringLiteral("Minutes"), minutes_);
    times->addRow(QStringLiteral("Seconds"), seconds_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // QDialog::accept is virtual, so OK runs the override below and the settings are written
    // before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(useTimer_);
    layout->addLayout(times);
    layout->addWidget(buttons);
}

void RecOptionDialog::accept() {
    // The times are stored as typed, neither parsed nor limited to the suggested values.
    settings_.WriteStrings({{kSection, "UseTimer", useTimer_->isChecked() ? "1" : "0"},
                            {kSection, "TimerHour", hours_->currentText().toStdString()},
                            {kSection, "TimerMinit", minutes_->currentText().toStdString()},
                            {kSection, "TimerSec", seconds_->currentText().toStdString()}});
    QDialog::accept();
}

SkinBrowser::SkinBrowser(const std::vector<std::string>& names, const std::string& current,
                         QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("スキンブラウザー"));
    list_ = new QListWidget(this);
    for (const std::string& name : names) {
        list_->addItem(QString::fromStdString(name));
        // count() - 1 is the row just added. When no name equals `current`, no row is selected
        // here.
        if (name == current) list_->setCurrentRow(list_->count() - 1);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
}

std::string SkinBrowser::Chosen() const {
    // Null when the list has no current row; callers take the empty string as "nothing chosen".
    const QListWidgetItem* item = list_->currentItem();
    return item ? item->text().toStdString() : std::string();
}

}  // namespace orvando
