#pragma once

#include <functional>
#include <string>

#include "hosts/analysis_library.h"

namespace orvando {

class WaveStore;

// How the analysis commands run their jobs. The document runs each on its worker with the
// progress dialog and keeps the measured result; without functions every job runs on the
// calling thread.
struct AnalysisJobs {
    // Runs `work` as a job; `work` returns true when it made a version.
    std::function<void(const std::function<bool()>& work)> run;
    // Takes the analyser's result when a measuring job has ended, also after a cancel.
    std::function<void(double result)> measured;

    void Run(const std::function<bool()>& work) const {
        if (run)
            run(work);
        else
            work();
    }
};

// Runs one analysis plug-in over the document's wave. Load comes first, on the
// user-interface thread, so that a plug-in that cannot start never starts a job; Run is the
// job's work and runs on the calling thread (the document's worker, with the progress dialog
// up). The plug-in stays loaded until the runner goes, so its analyser outlives the run.
class AnalysisRunner {
  public:
    enum class Status { NotStarted, Completed, Cancelled };
    struct Outcome {
        Status status = Status::NotStarted;
        double result = 0.0;  // the analyser's result, also after a cancel
    };

    explicit AnalysisRunner(WaveStore& store) : store_(store) {}

    // Loads Kan/<fileName> of the program folder. False, and the user is told "Cannot start
    // plugin.", when it does not load or has no analyser to give.
    bool Load(const std::string& fileName);
    // The analysis pass with the loaded analyser; with showResult its text is shown unless the
    // pass was cancelled. NotStarted when nothing is loaded.
    Outcome Run(bool showResult);
    // Load, then Run as a job of `jobs`.
    Outcome LoadAndRun(const std::string& fileName, bool showResult,
                       const AnalysisJobs& jobs = AnalysisJobs());

  private:
    WaveStore& store_;
    AnalysisLibrary library_;
};

}  // namespace orvando
