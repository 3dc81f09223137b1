/*
 * Runs the commands that measure the wave or normalize it, and passes other ids on to the effect
 * table. DocumentJobs gives the hosts two callbacks, so that their work becomes a version job of
 * the document and a measurement ends up in lastAnalysisResult_.
 */
#include "app/effect_commands.h"

#include "app/command_ids.h"
#include "app/orvando_doc.h"
#include "hosts/analysis_runner.h"
#include "hosts/normalize.h"

namespace orvando {

AnalysisJobs EffectCommands::DocumentJobs() {
    AnalysisJobs jobs;
    jobs.run = [this](const std::function<bool()>& work) { doc_.RunVersionJob(work); };
    jobs.measured = [this](double result) { doc_.lastAnalysisResult_ = result; };
    return jobs;
}

AnalysisRunner::Outcome EffectCommands::RunAnalysisJob(const std::string& plugin, bool showResult) {
    AnalysisRunner runner(doc_.store_);
    return runner.LoadAndRun(plugin, showResult, DocumentJobs());
}

bool EffectCommands::RunTableCommand(uint32_t id) {
    if (const std::string* plugin = doc_.effects_.FindAnalysis(id)) {
        RunAnalysisJob(*plugin, true);
        return true;
    }
    if (id == cmdid::kNormalize) {
        // Full scale already, or silence: nothing to raise, and no undo step is made.
        Normalize(doc_.store_, DocumentJobs());
        return true;
    }
    // False from here lets COrvandoDoc::OnCommand go on to its own switch.
    return RunEffectTableCommand(id);
}

}  // namespace orvando
