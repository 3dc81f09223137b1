#include "app/job_runner.h"

#include <exception>

#include "core/platform/poster.h"
#include "core/platform/job_progress.h"
#include "core/platform/ui_port.h"

namespace orvando {

JobRunner::JobRunner(const Services& services, JobProgress& progress,
                     std::atomic<int32_t>& abort)
    : services_(services), progress_(progress), abort_(abort) {}

JobRunner::~JobRunner() {
    JoinBackground();
}

void JobRunner::WorkerBody(const std::function<void()>& work) {
    busy_.store(1);
    abort_.store(0);
    try {
        work();
    } catch (const std::exception& e) {
        if (services_.ui) services_.ui->ShowMessage(e.what(), UiPort::Icon::Stop);
    }
}

void JobRunner::Run(const std::function<void()>& work) {
    JoinBackground();
    busy_.store(1);
    std::thread worker([this, &work] {
        WorkerBody(work);
        // The close must find the dialog up, or the dialog would stay open.
        progress_.WaitUntilUp();
        if (services_.poster)
            services_.poster->Post(Target::JobProgress, cmd::kCloseProgress, 0);
        busy_.store(0);
    });
    services_.ui->RunProgress(progress_);
    worker.join();
}

void JobRunner::StartBackground(std::function<void()> work) {
    JoinBackground();
    // Without the dialog to start it, the job's time is taken here; the end of the job
    // shows it.
    progress_.RestartStopwatch();
    busy_.store(1);
    background_ = std::thread([this, work = std::move(work)] {
        WorkerBody(work);
        busy_.store(0);
    });
}

void JobRunner::JoinBackground() {
    if (background_.joinable()) background_.join();
}

}  // namespace orvando
