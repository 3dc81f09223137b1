/*
 * Loads an analysis plug-in and runs it over the store's wave, directly or as a job. Run needs a
 * successful Load before it; LoadAndRun does both and stops before any job when loading fails.
 */
#include "hosts/analysis_runner.h"

#include "core/pipeline/runs.h"
#include "core/platform/ui_port.h"
#include "core/store/wave_store.h"
#include "sdk/analyzer.h"

namespace orvando {

bool AnalysisRunner::Load(const std::string& fileName) {
    if (library_.Load(store_.GetServices().folders, fileName)) return true;
    if (UiPort* ui = store_.GetServices().ui)
        ui->ShowMessage("Cannot start plugin.", UiPort::Icon::Stop);
    return false;
}

AnalysisRunner::Outcome AnalysisRunner::Run(bool showResult) {
    Analyzer* analyzer = library_.Get();
    if (!analyzer) return Outcome{};
    const bool completed = RunAnalysis(store_, *analyzer, showResult);
    return Outcome{completed ? Status::Completed : Status::Cancelled, analyzer->result};
}

AnalysisRunner::Outcome AnalysisRunner::LoadAndRun(const std::string& fileName, bool showResult,
                                                   const AnalysisJobs& jobs) {
    if (!Load(fileName)) return Outcome{};
    Outcome outcome;
    // The work writes to the local `outcome` by reference, so it has to finish before jobs.Run
    // returns. It returns false because measuring makes no version.
    jobs.Run([&] {
        outcome = Run(showResult);
        return false;
    });
    if (jobs.measured) jobs.measured(outcome.result);
    return outcome;
}

}  // namespace orvando
