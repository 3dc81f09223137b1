#pragma once

#include <cstdint>
#include <string>

#include "effects/effect_rows.h"

namespace orvando {

struct Folders;

// The analysis plug-ins; Normalize runs Max.kan and Auto Maximize FitMean.kan.
inline constexpr const char* kMeanLevelPlugin = FixedRowFile(cmdid::kAverage);
inline constexpr const char* kFitMeanPlugin = FixedRowFile(cmdid::kAverageForAutoMaximize);
inline constexpr const char* kMaxPlugin = FixedRowFile(cmdid::kMaxLevel);

// Average, Average for Auto Maximize and Max: a wave, no job running and no effect dialog
// open.
bool AnalysisCommandEnabled(bool hasWave, bool busy, bool dialogOpen);

// Normalize and Auto Maximize: the same, and their plug-in in the program folder's Kan/.
bool LevelCommandEnabled(const Folders& folders, const std::string& plugin, bool hasWave, bool busy,
                         bool dialogOpen);

}  // namespace orvando
