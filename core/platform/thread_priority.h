#pragma once

namespace orvando {

// How urgently a thread should run. Raising is best effort: real-time scheduling where the
// system allows it, else the nice level, else nothing (never an error).
enum class ThreadPriority { Lowest, BelowNormal, Normal, Highest, TimeCritical };

// Applies `priority` to the calling thread.
void SetThreadPriority(ThreadPriority priority);

// The setting `Priority` of section `Play`: 0 below normal, 1 normal, 2 highest, any other
// value time-critical.
ThreadPriority PriorityFromSetting(int value);

// A high priority for the calling thread and the threads it starts meanwhile (the recording
// window raises the user-interface thread's, and the capture thread starts from it), for as
// long as the object lives: a lower nice level where the system allows it, else nothing,
// silently. The old level comes back at the end.
class RaisedPriority {
  public:
    RaisedPriority();
    ~RaisedPriority();
    RaisedPriority(const RaisedPriority&) = delete;
    RaisedPriority& operator=(const RaisedPriority&) = delete;
    bool Raised() const { return raised_; }

  private:
    int old_ = 0;
    bool raised_ = false;
};

}  // namespace orvando
