/*
 * Decides a command's menu state by testing it against the table and two single commands in turn.
 */
#include "effects/effect_menu_rules.h"

#include "effects/effect_table.h"

namespace orvando {

std::optional<EffectMenuRules::State> EffectMenuRules::StateOf(uint32_t command,
                                                               const Context& context) const {
    const bool idle = context.hasWave && !context.busy;
    // An unset callback counts as a missing file, which greys Real Fade and removes Sample Rate
    // Convert.
    const auto exists = [&](const char* file) {
        return context.pluginFileExists && context.pluginFileExists(file);
    };
    // An open effect dialog greys the other effects: only one plug-in is loaded at a time.
    if (table_.IsEffectCommand(command)) return State{idle && !context.dialogOpen, false};
    if (table_.IsAnalysisCommand(command)) return State{idle, false};
    if (command == cmdid::kRealFade)
        return State{idle && !context.selectionEmpty && exists(EffectTable::kRealFadeFile), false};
    if (command == cmdid::kSampleRateConvert) {
        // Tested before idle, so the item is removed even while a job runs or no wave is open.
        if (!exists(EffectTable::kRateConvertFilterFile)) return State{false, true};
        return State{idle, false};
    }
    return std::nullopt;
}

}  // namespace orvando
