#include "app/command_ids.h"
#include "app/orvando_doc.h"
#include "hosts/analysis_runner.h"
#include "hosts/normalize.h"

namespace orvando {

AnalysisJobs COrvandoDoc::DocumentJobs() {
    AnalysisJobs jobs;
    jobs.run = [this](const std::function<bool()>& work) { RunVersionJob(work); };
    jobs.measured = [this](double result) { lastAnalysisResult_ = result; };
    return jobs;
}

AnalysisRunner::Outcome COrvandoDoc::RunAnalysisJob(const std::string& plugin, bool showResult) {
    AnalysisRunner runner(store_);
    return runner.LoadAndRun(plugin, showResult, DocumentJobs());
}

bool COrvandoDoc::RunTableCommand(uint32_t id) {
    if (const std::string* plugin = effects_.FindAnalysis(id)) {
        RunAnalysisJob(*plugin, true);
        return true;
    }
    if (id == cmdid::kNormalize) {
        // Full scale already, or silence: nothing to raise, and no undo step is made.
        Normalize(store_, DocumentJobs());
        return true;
    }
    return RunEffectTableCommand(id);
}

}  // namespace orvando
