#pragma once

#include <string>

#include "hosts/analysis_library.h"

namespace orvando {

class WaveStore;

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
    // Load, then Run, on the calling thread.
    Outcome LoadAndRun(const std::string& fileName, bool showResult);

  private:
    WaveStore& store_;
    AnalysisLibrary library_;
};

}  // namespace orvando
