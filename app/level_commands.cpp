#include "app/command_ids.h"
#include "app/orvando_doc.h"
#include "hosts/analysis_commands.h"
#include "hosts/analysis_runner.h"
#include "hosts/gain_effect.h"
#include "hosts/normalize.h"

namespace orvando {

AnalysisRunner::Outcome COrvandoDoc::RunAnalysisJob(const std::string& plugin, bool showResult) {
    AnalysisRunner runner(store_);
    if (!runner.Load(plugin)) return {};
    AnalysisRunner::Outcome outcome;
    RunJob([&] {
        outcome = runner.Run(showResult);
        lastAnalysisResult_ = outcome.result;
    });
    return outcome;
}

void COrvandoDoc::NormalizeCommand() {
    const auto outcome = RunAnalysisJob(kMaxPlugin, false);
    if (outcome.status != AnalysisRunner::Status::Completed) return;
    // Full scale already, or silence: nothing to raise, and no undo step is made.
    const auto gain = NormalizeGain(lastAnalysisResult_);
    if (!gain) return;
    GainEffect effect(*gain);
    RunEffectJob(effect, false);
}

bool COrvandoDoc::RunTableCommand(uint32_t id) {
    if (const std::string* plugin = effects_.FindAnalysis(id)) {
        RunAnalysisJob(*plugin, true);
        return true;
    }
    if (id == cmdid::kNormalize) {
        NormalizeCommand();
        return true;
    }
    return RunEffectTableCommand(id);
}

}  // namespace orvando
