/*
 * Maps command ids to plug-in files and menu rows. The constructor copies the fixed rows into
 * effects_ and analyses_, each with an index from command to position; ScanEffectFolder later
 * appends rows for plug-in files that no row names yet. The indexes store positions, so rows may
 * be added only at the end and must not be reordered.
 */
#include "effects/effect_table.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/platform/folders.h"
#include "effects/effect_rows.h"
#include "effects/plugin_files.h"

namespace orvando {
namespace {

// Empty texts and titles are dropped: kVolume gets the one-entry path {"&Dynamics"}, and kFx16
// gets neither texts nor path.
EffectRow MakeRow(const FixedRow& fixed, EffectRow::Origin origin) {
    EffectRow row;
    row.command = fixed.command;
    row.file = fixed.file;
    for (std::string_view text : fixed.menuTexts)
        if (!text.empty()) row.menuTexts.emplace_back(text);
    for (std::string_view title : {fixed.place.menu, fixed.place.submenu})
        if (!title.empty()) row.menuPath.emplace_back(title);
    row.origin = origin;
    return row;
}

// Compares each pair once, at compile time. A shared id would overwrite the earlier index entry,
// or hide an analysis row behind an effect row in FindRow.
constexpr bool IdsAreDistinct() {
    for (size_t i = 0; i < kFixedRows.size(); ++i)
        for (size_t j = i + 1; j < kFixedRows.size(); ++j)
            if (kFixedRows[i].command == kFixedRows[j].command) return false;
    return true;
}
static_assert(IdsAreDistinct(), "two fixed rows share a command");

bool HasKfxExtension(const std::string& name) {
    // Rejects a bare ".kfx", which would leave an empty menu text, and keeps the subtraction below
    // from wrapping around.
    if (name.size() <= 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".kfx";
}

// A file name as a menu text: "&" would otherwise mark a mnemonic.
std::string MenuTextOf(const std::string& file) {
    // Needs a name that passed HasKfxExtension, since four characters are cut unchecked. "A&B.kfx"
    // becomes "A&&B".
    const std::string stem = file.substr(0, file.size() - 4);
    std::string text;
    for (char c : stem) {
        if (c == '&') text += '&';
        text += c;
    }
    return text;
}

}  // namespace

EffectTable::EffectTable() {
    for (const FixedRow& fixed : kTableEffectRows)
        AddEffect(MakeRow(fixed, EffectRow::Origin::Table));
    for (const FixedRow& fixed : kSystemEffectRows)
        AddEffect(MakeRow(fixed, EffectRow::Origin::System));
    for (const FixedRow& fixed : kAnalysisRows) {
        analysisIndex_[fixed.command] = analyses_.size();
        analyses_.push_back(MakeRow(fixed, EffectRow::Origin::Table));
    }
}

void EffectTable::AddEffect(EffectRow row) {
    // Taken before the push, the size is the position the new row will get.
    effectIndex_[row.command] = effects_.size();
    effects_.push_back(std::move(row));
}

const std::string* EffectTable::FindEffect(uint32_t command) const {
    const auto it = effectIndex_.find(command);
    return it == effectIndex_.end() ? nullptr : &effects_[it->second].file;
}

const std::string* EffectTable::FindAnalysis(uint32_t command) const {
    const auto it = analysisIndex_.find(command);
    return it == analysisIndex_.end() ? nullptr : &analyses_[it->second].file;
}

const EffectRow* EffectTable::FindRow(uint32_t command) const {
    if (const auto it = effectIndex_.find(command); it != effectIndex_.end())
        return &effects_[it->second];
    if (const auto it = analysisIndex_.find(command); it != analysisIndex_.end())
        return &analyses_[it->second];
    return nullptr;
}

bool EffectTable::NamesEffectFile(const std::string& file) const {
    // Real Fade has no row in effects_, so its file needs a test of its own to stay out of the
    // found effects.
    if (file == kRealFadeFile) return true;
    return std::any_of(effects_.begin(), effects_.end(),
                       [&](const EffectRow& row) { return row.file == file; });
}

int EffectTable::ScanEffectFolder(const Folders& folders) {
    std::vector<std::string> names;
    std::error_code ec;
    // If the folder cannot be opened, ec takes the error and the loop runs zero times, so the scan
    // returns 0.
    for (const auto& entry :
         std::filesystem::directory_iterator(folders.InProgram(kEffectFolder), ec)) {
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;
        const std::string name = entry.path().filename().string();
        // Hidden files are an editor's or a packager's leftovers, not plug-ins.
        if (name.front() == '.' || !HasKfxExtension(name) || !IsPluginFileName(name)) continue;
        // Rows found earlier are in effects_ as well, so a repeated scan adds only new files.
        if (!NamesEffectFile(name)) names.push_back(name);
    }
    // Directory order is unspecified; sorting makes the ids given out below follow the names.
    std::sort(names.begin(), names.end());
    int added = 0;
    for (const std::string& name : names) {
        // The last id is still usable; names beyond it are left out. The counter is a member, so a
        // later scan continues after the ids already given.
        if (nextFoundCommand_ > kLastFoundCommand) break;
        EffectRow row;
        row.command = nextFoundCommand_++;
        row.file = name;
        row.menuTexts = {MenuTextOf(name)};
        row.origin = EffectRow::Origin::Found;
        AddEffect(std::move(row));
        ++added;
    }
    return added;
}

}  // namespace orvando
