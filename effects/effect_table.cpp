#include "effects/effect_table.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "core/platform/folders.h"
#include "effects/plugin_files.h"

namespace orvando {
namespace {

using Path = std::vector<std::string>;

const Path kDynamics{"&Dynamics"};
const Path kCompressor{"&Dynamics", "&Compressor"};
const Path kSpace{"&Space"};
const Path kReverb{"&Space", "&Reverb"};
const Path kFilter{"&Filter"};
const Path kCustomFilter{"&Filter", "&Custom Filter"};
const Path kEq{"&Filter", "E&Q"};
const Path kEtc{"E&tc"};
const Path kAnalysis{"&Analysis"};
const Path kNoMenu{};

struct FixedRow {
    uint32_t command;
    const char* menuText;  // nullptr: no menu item
    const char* file;
    const Path* menuPath;
};

// The effect commands and their plug-in files; the menu places are those of the main menu.
const FixedRow kEffectRows[] = {
    {32778, "&Volume...", "fx01.kfx", &kDynamics},
    {32883, "&RMS Compressor...", "fx02.kfx", &kCompressor},
    {32859, "&Noise Gate...", "fx03.kfx", &kDynamics},
    {32787, "&Peak Compressor", "fx04.kfx", &kCompressor},
    {32774, "&Surround...", "fx05.kfx", &kSpace},
    {32881, "C&horus...", "fx06.kfx", &kSpace},
    {32901, "&Space EQ...", "fx07.kfx", &kSpace},
    {32841, "&Ch Delay && Pan...", "fx08.kfx", &kSpace},
    {32843, "&Normal Delay...", "fx09.kfx", &kSpace},
    {32846, "&Simple Reverb...", "fx10.kfx", &kReverb},
    {32854, "&Simple Reverb2...", "fx11.kfx", &kReverb},
    {32976, "Simple Reverb3...", "fx12.kfx", &kReverb},
    {32874, "&3Band EQ...", "fx13.kfx", &kEq},
    {32882, "&Mastering Process...", "fx14.kfx", &kFilter},
    {32891, "Dynamic &Lag...", "fx15.kfx", &kFilter},
    {32959, nullptr, "fx16.kfx", &kNoMenu},
    {32957, nullptr, "fx17.kfx", &kNoMenu},
    {32793, "E&mphasis...", "fx18.kfx", &kFilter},
    {32830, "&Enhancer...", "fx19.kfx", &kFilter},
    {32832, "&1Point EQ...", "fx20.kfx", &kEq},
    {32833, "&Graphic EQ..", "fx21.kfx", &kEq},
    {32835, "&Paragraphic EQ...", "fx22.kfx", &kEq},
    {32836, "&Booster...", "fx23.kfx", &kFilter},
    {32844, "&Dynamic LPF...", "fx24.kfx", &kFilter},
    {32848, "&IIR Filter...", "fx25.kfx", &kCustomFilter},
    {32852, "&Noise Suppresor...", "fx26.kfx", &kFilter},
    {32786, "&FIR Filter...", "fx27.kfx", &kCustomFilter},
    {32837, nullptr, "fx28.kfx", &kNoMenu},
    {32847, "&Vibrato...", "fx29.kfx", &kEtc},
    {32849, "&Distortion...", "fx30.kfx", &kEtc},
    {32855, "&SP Phaser...", "fx31.kfx", &kEtc},
    {32862, "&Octaver...", "fx32.kfx", &kEtc},
    {32871, "&Tremolo...", "fx33.kfx", &kEtc},
};

const FixedRow kSystemRows[] = {
    {EffectTable::kBandlimitCommand, "Lpf Hpf...", "Bandlimit.kfx", &kFilter},
    {EffectTable::kCompressorCommand, "Compressor...", "Compressor.kfx", &kCompressor},
    {EffectTable::kOverpressCommand, "Minus Compressor...", "Overpress.kfx", &kCompressor},
};

EffectRow MakeRow(const FixedRow& fixed, EffectRow::Origin origin) {
    EffectRow row;
    row.command = fixed.command;
    row.file = fixed.file;
    if (fixed.menuText) row.menuTexts.push_back(fixed.menuText);
    row.menuPath = *fixed.menuPath;
    row.origin = origin;
    return row;
}

bool HasKfxExtension(const std::string& name) {
    if (name.size() <= 4) return false;
    std::string ext = name.substr(name.size() - 4);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext == ".kfx";
}

// A file name as a menu text: "&" would otherwise mark a mnemonic.
std::string MenuTextOf(const std::string& file) {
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
    for (const FixedRow& fixed : kEffectRows)
        AddEffect(MakeRow(fixed, EffectRow::Origin::Table));
    for (const FixedRow& fixed : kSystemRows)
        AddEffect(MakeRow(fixed, EffectRow::Origin::System));

    EffectRow average;
    average.command = 32796;
    average.file = "MeanLevel.kan";
    average.menuTexts = {"&Average...", "&Range Average..."};
    average.menuPath = kAnalysis;
    EffectRow fit;
    fit.command = 32975;
    fit.file = "FitMean.kan";
    fit.menuTexts = {"Average for Auto &Maximize..."};
    fit.menuPath = kAnalysis;
    EffectRow max;
    max.command = 32974;
    max.file = "Max.kan";
    for (EffectRow* row : {&fit, &max, &average}) {
        analysisIndex_[row->command] = analyses_.size();
        analyses_.push_back(std::move(*row));
    }
}

void EffectTable::AddEffect(EffectRow row) {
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
    if (file == kRealFadeFile) return true;
    return std::any_of(effects_.begin(), effects_.end(),
                       [&](const EffectRow& row) { return row.file == file; });
}

int EffectTable::ScanEffectFolder(const Folders& folders) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry :
         std::filesystem::directory_iterator(folders.InProgram(kEffectFolder), ec)) {
        std::error_code typeError;
        if (!entry.is_regular_file(typeError)) continue;
        const std::string name = entry.path().filename().string();
        // Hidden files are an editor's or a packager's leftovers, not plug-ins.
        if (name.front() == '.' || !HasKfxExtension(name) || !IsPluginFileName(name)) continue;
        if (!NamesEffectFile(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    int added = 0;
    for (const std::string& name : names) {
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
