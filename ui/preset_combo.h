#pragma once

#include <QComboBox>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/platform/preset_folder.h"

namespace orvando {

// An editable list of the presets in a folder: choosing an entry loads it into the bound
// object, SavePreset stores the bound object under the typed name, DeletePreset removes the
// typed name's preset. The bound object reads and writes the preset's bytes itself.
class PresetCombo : public QComboBox {
    Q_OBJECT
  public:
    struct Binding {
        // The bytes of a preset holding the bound object's current values.
        std::function<std::vector<uint8_t>()> serialize;
        // Takes a preset's values over; false (changing nothing) when the bytes are not one.
        std::function<bool(const std::vector<uint8_t>&)> deserialize;
    };

    explicit PresetCombo(QWidget* parent = nullptr);

    // Without a binding, saving and loading do nothing.
    void Bind(Binding binding) { binding_ = std::move(binding); }
    // Keeps the entries in order of their names without regard to case (new names are put
    // in their place).
    void SetSorted(bool sorted) { sorted_ = sorted; }

    // Lists the presets of `folder` with `extension` and empties the typed name; a folder
    // that is missing or not ours to write leaves the list as it was.
    void Fill(const std::string& folder, const std::string& extension);

    // Stores the bound object under the typed name (overwriting a preset of that name). A
    // file that cannot be written is reported in a message box; false then, and also when
    // nothing is bound or no name is typed.
    bool SavePreset();
    // Loads the preset of entry `index` into the bound object. A file that cannot be read
    // is skipped silently; one the bound object refuses is reported by LoadRefused.
    bool LoadPreset(int index);
    // Removes the typed name's preset (file and entry) when it is listed, and empties the
    // typed name; a name not in the list changes nothing.
    bool DeletePreset();

    const PresetFolder& Presets() const { return presets_; }

    // The user has typed into the name since the list got the focus or an entry was chosen:
    // the keys are the name's then.
    bool Typing() const { return typing_; }

  signals:
    // The preset `name` was read but the bound object did not take it.
    void LoadRefused(const QString& name);

  protected:
    void focusInEvent(QFocusEvent* event) override;

  private:
    // The order of a sorted list.
    static bool InOrder(const QString& a, const QString& b);
    void AddName(const QString& name);

    PresetFolder presets_;
    Binding binding_;
    bool sorted_ = false;
    // Inside the name field's editingFinished: an activation then is no choice.
    bool finishingName_ = false;
    bool typing_ = false;
};

}  // namespace orvando
