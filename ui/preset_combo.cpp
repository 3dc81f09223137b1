#include "ui/preset_combo.h"

#include <QLineEdit>
#include <QMessageBox>

namespace orvando {

namespace {

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

}  // namespace

PresetCombo::PresetCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(true);
    // The typed name becomes an entry only when a preset is saved under it.
    setInsertPolicy(QComboBox::NoInsert);
    // Only the user's choice loads: entries selected by the program leave the values alone.
    connect(this, &QComboBox::activated, this, [this](int index) { LoadPreset(index); });
}

void PresetCombo::Fill(const std::string& folder, const std::string& extension) {
    if (!presets_.Fill(folder, extension)) return;
    clear();
    for (const std::string& name : presets_.Names())
        addItem(QString::fromStdString(name));
    // Adding to an empty list selects its first entry; the list starts with none chosen.
    setCurrentIndex(-1);
    clearEditText();
}

void PresetCombo::AddName(const QString& name) {
    int at = count();
    if (sorted_) {
        at = 0;
        while (at < count() && Utf8(itemText(at)) < Utf8(name))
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
