#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

#include "core/platform/command_ids.h"

namespace orvando {

// The rows of the effect and analysis maps as written once: the EffectTable is filled from
// them, and the menu bar and the accelerators take their texts and keys from them by id.

// The menu of the menu bar that shows a row's items and, when not empty, its submenu there.
struct MenuPlace {
    std::string_view menu;
    std::string_view submenu;
};

struct FixedRow {
    uint32_t command;  // a cmdid:: name
    // The menu items that run the command; an empty text is no item. Only Average has two,
    // which share its id.
    std::array<std::string_view, 2> menuTexts;
    std::string_view file;  // in Kfx/ for an effect row, in Kan/ for an analysis row
    MenuPlace place;        // empty for a row without menu items
    std::string_view key;   // the accelerator in QKeySequence's portable text, or empty
};

namespace place {
inline constexpr MenuPlace kNone{};
inline constexpr MenuPlace kDynamics{"&Dynamics", {}};
inline constexpr MenuPlace kCompressor{"&Dynamics", "&Compressor"};
inline constexpr MenuPlace kSpace{"&Space", {}};
inline constexpr MenuPlace kReverb{"&Space", "&Reverb"};
inline constexpr MenuPlace kFilter{"&Filter", {}};
inline constexpr MenuPlace kCustomFilter{"&Filter", "&Custom Filter"};
inline constexpr MenuPlace kEq{"&Filter", "E&Q"};
inline constexpr MenuPlace kEtc{"E&tc", {}};
inline constexpr MenuPlace kAnalysis{"&Analysis", {}};
}  // namespace place

// The effect commands and their plug-in files.
inline constexpr FixedRow kTableEffectRows[] = {
    {cmdid::kVolume, {"&Volume..."}, "fx01.kfx", place::kDynamics, "V"},
    {cmdid::kRmsCompressor, {"&RMS Compressor..."}, "fx02.kfx", place::kCompressor, {}},
    {cmdid::kNoiseGate, {"&Noise Gate..."}, "fx03.kfx", place::kDynamics, {}},
    {cmdid::kPeakCompressor, {"&Peak Compressor"}, "fx04.kfx", place::kCompressor, {}},
    {cmdid::kSurround, {"&Surround..."}, "fx05.kfx", place::kSpace, {}},
    {cmdid::kChorus, {"C&horus..."}, "fx06.kfx", place::kSpace, {}},
    {cmdid::kSpaceEq, {"&Space EQ..."}, "fx07.kfx", place::kSpace, {}},
    {cmdid::kChDelayAndPan, {"&Ch Delay && Pan..."}, "fx08.kfx", place::kSpace, {}},
    {cmdid::kNormalDelay, {"&Normal Delay..."}, "fx09.kfx", place::kSpace, {}},
    {cmdid::kSimpleReverb, {"&Simple Reverb..."}, "fx10.kfx", place::kReverb, {}},
    {cmdid::kSimpleReverb2, {"&Simple Reverb2..."}, "fx11.kfx", place::kReverb, {}},
    {cmdid::kSimpleReverb3, {"Simple Reverb3..."}, "fx12.kfx", place::kReverb, {}},
    {cmdid::kThreeBandEq, {"&3Band EQ..."}, "fx13.kfx", place::kEq, {}},
    {cmdid::kMasteringProcess, {"&Mastering Process..."}, "fx14.kfx", place::kFilter, {}},
    {cmdid::kDynamicLag, {"Dynamic &Lag..."}, "fx15.kfx", place::kFilter, {}},
    {cmdid::kFx16, {}, "fx16.kfx", place::kNone, {}},
    {cmdid::kFx17, {}, "fx17.kfx", place::kNone, {}},
    {cmdid::kEmphasis, {"E&mphasis..."}, "fx18.kfx", place::kFilter, {}},
    {cmdid::kEnhancer, {"&Enhancer..."}, "fx19.kfx", place::kFilter, {}},
    {cmdid::kOnePointEq, {"&1Point EQ..."}, "fx20.kfx", place::kEq, {}},
    {cmdid::kGraphicEq, {"&Graphic EQ.."}, "fx21.kfx", place::kEq, "G"},
    {cmdid::kParagraphicEq, {"&Paragraphic EQ..."}, "fx22.kfx", place::kEq, {}},
    {cmdid::kBooster, {"&Booster..."}, "fx23.kfx", place::kFilter, {}},
    {cmdid::kDynamicLpf, {"&Dynamic LPF..."}, "fx24.kfx", place::kFilter, {}},
    {cmdid::kIirFilter, {"&IIR Filter..."}, "fx25.kfx", place::kCustomFilter, {}},
    {cmdid::kNoiseSuppressor, {"&Noise Suppresor..."}, "fx26.kfx", place::kFilter, {}},
    {cmdid::kFirFilter, {"&FIR Filter..."}, "fx27.kfx", place::kCustomFilter, {}},
    {cmdid::kFx28, {}, "fx28.kfx", place::kNone, {}},
    {cmdid::kVibrato, {"&Vibrato..."}, "fx29.kfx", place::kEtc, {}},
    {cmdid::kDistortion, {"&Distortion..."}, "fx30.kfx", place::kEtc, {}},
    {cmdid::kSpPhaser, {"&SP Phaser..."}, "fx31.kfx", place::kEtc, {}},
    {cmdid::kOctaver, {"&Octaver..."}, "fx32.kfx", place::kEtc, {}},
    {cmdid::kTremolo, {"&Tremolo..."}, "fx33.kfx", place::kEtc, {}},
};

// The program's own effect plug-ins.
inline constexpr FixedRow kSystemEffectRows[] = {
    {cmdid::kBandlimit, {"Lpf Hpf..."}, "Bandlimit.kfx", place::kFilter, {}},
    {cmdid::kCompressor, {"Compressor..."}, "Compressor.kfx", place::kCompressor, {}},
    {cmdid::kOverpress, {"Minus Compressor..."}, "Overpress.kfx", place::kCompressor, {}},
};

// The analysis commands and their plug-in files. Both averages run MeanLevel.kan; the range
// comes from the selection either way.
inline constexpr FixedRow kAnalysisRows[] = {
    {cmdid::kAverageForAutoMaximize,
     {"Average for Auto &Maximize..."},
     "FitMean.kan",
     place::kAnalysis,
     "Shift+M"},
    {cmdid::kMaxLevel, {}, "Max.kan", place::kNone, {}},
    {cmdid::kAverage,
     {"&Average...", "&Range Average..."},
     "MeanLevel.kan",
     place::kAnalysis,
     "Shift+A"},
};

// Every fixed row: the table's, then the system plug-ins', then the analysis rows.
inline constexpr auto kFixedRows = [] {
    std::array<FixedRow, std::size(kTableEffectRows) + std::size(kSystemEffectRows) +
                             std::size(kAnalysisRows)>
        all{};
    auto at = std::copy(std::begin(kTableEffectRows), std::end(kTableEffectRows), all.begin());
    at = std::copy(std::begin(kSystemEffectRows), std::end(kSystemEffectRows), at);
    std::copy(std::begin(kAnalysisRows), std::end(kAnalysisRows), at);
    return all;
}();

// The index in kFixedRows of a command's fixed row, or kFixedRows.size() when it has none (an
// index, not a pointer: gcc's sanitizers make a pointer test no constant expression).
constexpr size_t FixedRowIndex(uint32_t command) {
    size_t i = 0;
    while (i < kFixedRows.size() && kFixedRows[i].command != command)
        ++i;
    return i;
}

// The plug-in file of a command's fixed row; the rows' texts are literals, so it ends with a 0.
constexpr const char* FixedRowFile(uint32_t command) {
    return kFixedRows[FixedRowIndex(command)].file.data();
}

}  // namespace orvando
