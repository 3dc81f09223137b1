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

}  // namespace orvando
