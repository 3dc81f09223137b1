#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/platform/command_ids.h"
#include "effects/effect_row.h"
#include "effects/effect_rows.h"

namespace orvando {

struct Folders;

// The document's map from menu commands to plug-in files: the effect map (plug-ins in Kfx/)
// and the analysis map (plug-ins in Kan/). Filled from the fixed rows when constructed; the only
// later change is ScanEffectFolder, which runs before the menus are built. Read-only afterwards, so
// any thread may look up.
class EffectTable {
  public:
    // The files of commands outside the maps that still run or depend on an effect plug-in:
    // Real Fade and Sample Rate Convert.
    static constexpr const char* kRealFadeFile = "fx34.kfx";
    static constexpr const char* kRateConvertFilterFile = FixedRowFile(cmdid::kFx17);

    // Plug-ins found in Kfx/ that no row names get 40100, 40101, … in file-name order.
    static constexpr uint32_t kFirstFoundCommand = 40100;
    static constexpr uint32_t kLastFoundCommand = 40999;

    EffectTable();

    // The plug-in file of an effect command, or nullptr when the command is not in the map.
    const std::string* FindEffect(uint32_t command) const;
    // The same for the analysis map.
    const std::string* FindAnalysis(uint32_t command) const;
    bool IsEffectCommand(uint32_t command) const { return FindEffect(command) != nullptr; }
    bool IsAnalysisCommand(uint32_t command) const { return FindAnalysis(command) != nullptr; }

    // The whole row of a command of either map, or nullptr.
    const EffectRow* FindRow(uint32_t command) const;

    // Rows in the order they were added: the fixed table, the system plug-ins, then found ones.
    const std::vector<EffectRow>& EffectRows() const { return effects_; }
    const std::vector<EffectRow>& AnalysisRows() const { return analyses_; }

    // Gives every .kfx file in the program's Kfx/ that no command names a command of its
    // own (named by the file), in file-name order. Files already named are left alone, so a
    // second scan adds only files that appeared since. Returns the number of rows added.
    int ScanEffectFolder(const Folders& folders);

    // Whether some command of the effect map, or Real Fade, runs `file`.
    bool NamesEffectFile(const std::string& file) const;

  private:
    void AddEffect(EffectRow row);

    std::vector<EffectRow> effects_;
    std::vector<EffectRow> analyses_;
    std::map<uint32_t, size_t> effectIndex_;
    std::map<uint32_t, size_t> analysisIndex_;
    uint32_t nextFoundCommand_ = kFirstFoundCommand;
};

}  // namespace orvando
