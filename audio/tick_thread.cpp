/*
 * Posts a command, sleeps and repeats on its own thread until Stop clears a flag; Setup must
 * precede Start, since the loop reads its values without a lock.
 */
#include "audio/tick_thread.h"

#include <chrono>

#include "core/platform/thread_priority.h"

namespace orvando {

TickThread::~TickThread() {
    Stop();
    if (thread_.joinable()) thread_.join();
}

void TickThread::Setup(Poster* poster, Target target, uint32_t command, uint32_t intervalMs) {
    poster_ = poster;
    target_ = target;
    command_ = command;
    intervalMs_ = intervalMs;
}

void TickThread::Start(int32_t priority) {
    if (!poster_ || intervalMs_ == 0 || running_.load()) return;
    running_.store(1);
    busy_.store(0);
    if (alive_.load()) return;  // the last thread has not seen the stop yet and goes on
    // An ended thread stays joinable, and assigning over a joinable std::thread would terminate
    // the program.
    if (thread_.joinable()) thread_.join();
    alive_.store(1);
    thread_ = std::thread([this, priority] {
        SetThreadPriority(PriorityFromSetting(priority));
        Body();
    });
}

void TickThread::Stop() {
    // Returns without waiting, so one more post may still follow.
    running_.store(0);
}

void TickThread::Body() {
    while (running_.load()) {
        if (!busy_.load()) poster_->Post(target_, command_, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(intervalMs_));
    }
    alive_.store(0);
}

}  // namespace orvando
