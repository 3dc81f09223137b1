#include "ui/preset_combo.h"

#include <QLineEdit>
#include <QMessageBox>
#include <algorithm>

namespace orvando {

namespace {

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace

PresetCombo::PresetCombo(QWidget* parent) : QComboBox(parent) {
    // A listed name typed in full and left (Enter, or the focus going to the save button)
    // makes the combo box select that entry and report it activated, from inside the
    // field's editingFinished. That is no choice from the list: the report is told apart by
    // a flag raised before the combo box's own handler runs and lowered after it (a
    // signal's handlers run in the order they were connected).
    auto* edit = new QLineEdit(this);
    connect(edit, &QLineEdit::editingFinished, this, [this] { finishingName_ = true; });
    setLineEdit(edit);
    connect(edit, &QLineEdit::editingFinished, this, [this] { finishingName_ = false; });
    connect(edit, &QLineEdit::textEdited, this, [this] { typing_ = true; });
    // A typed name is taken as it stands: completing "So" to a listed "Soft" would make
    // save overwrite that preset.
    setCompleter(nullptr);
    // The typed name becomes an entry only when a preset is saved under it.
    setInsertPolicy(QComboBox::NoInsert);
    // Only the user's choice loads: entries selected by the program leave the values alone.
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (finishingName_) return;
        typing_ = false;
        LoadPreset(index);
    });
}

void PresetCombo::focusInEvent(QFocusEvent* event) {
    typing_ = false;
    QComboBox::focusInEvent(event);
}

bool PresetCombo::InOrder(const QString& a, const QString& b) {
    // Without regard to case; names equal but for case in a fixed order.
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

void PresetCombo::Fill(const std::string& folder, const std::string& extension) {
    if (!presets_.Fill(folder, extension)) return;
    clear();
    QStringList names;
    for (const std::string& name : presets_.Names())
        names << QString::fromStdString(name);
    if (sorted_) std::sort(names.begin(), names.end(), InOrder);
    addItems(names);
    // Adding to an empty list selects its first entry; the list starts with none chosen.
    setCurrentIndex(-1);
    clearEditText();
}

void PresetCombo::AddName(const QString& name) {
    int at = count();
    if (sorted_) {
        at = 0;
        while (at < count() && InOrder(itemText(at), name))
            ++at;
    }
    insertItem(at, name);
}

bool PresetCombo::SavePreset() {
    const QString name = currentText();
    if (!binding_.serialize || name.isEmpty()) return false;
    if (!presets_.Save(Utf8(name), binding_.serialize())) {
        const std::string path = presets_.PathOf(Utf8(name));
        QMessageBox::critical(
            this, QStringLiteral("Orvando"),
            QString::fromStdString((path.empty() ? Utf8(name) : path) + ": " + presets_.Error()));
        return false;
    }
    if (findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) {
        AddName(name);
        // A first entry selects itself and takes over the edit; the typed name stays.
        setEditText(name);
    }
    return true;
}

bool PresetCombo::LoadPreset(int index) {
    if (!binding_.deserialize || index < 0 || index >= count()) return false;
    const QString name = itemText(index);
    std::vector<uint8_t> bytes;
    if (!presets_.Load(Utf8(name), &bytes)) return false;
    if (!binding_.deserialize(bytes)) {
        emit LoadRefused(name);
        return false;
    }
    return true;
}

bool PresetCombo::DeletePreset() {
    const QString name = currentText();
    const int index = findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0 || !presets_.Delete(Utf8(name))) return false;
    removeItem(index);
    setCurrentIndex(-1);
    clearEditText();
    return true;
}

}  // namespace orvando
