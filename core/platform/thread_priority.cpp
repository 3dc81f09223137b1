#include "core/platform/thread_priority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>

namespace orvando {

namespace {

// Nice levels of this thread alone (Linux gives each thread its own).
void SetNice(int nice) {
    setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice);
}

// Real-time round robin, which an unprivileged user gets only where the limits allow it;
// the fallback is a lower nice level, which they may not get either.
void SetRealTime(int level, int fallbackNice) {
    sched_param param{};
    const int lowest = sched_get_priority_min(SCHED_RR);
    const int highest = sched_get_priority_max(SCHED_RR);
    param.sched_priority = lowest + (highest - lowest) * level / 100;
    if (pthread_setschedparam(pthread_self(), SCHED_RR, &param) != 0) SetNice(fallbackNice);
}

}  // namespace

void SetThreadPriority(ThreadPriority priority) {
    switch (priority) {
        case ThreadPriority::Lowest:
            SetNice(19);
            break;
        case ThreadPriority::BelowNormal:
            SetNice(5);
            break;
        case ThreadPriority::Normal:
            break;
        case ThreadPriority::Highest:
            SetRealTime(10, -10);
            break;
        case ThreadPriority::TimeCritical:
            SetRealTime(50, -15);
            break;
    }
}

namespace {
constexpr int kHighNice = -10;

id_t ThisThread() {
    return static_cast<id_t>(syscall(SYS_gettid));
}
}  // namespace

RaisedPriority::RaisedPriority() {
    errno = 0;
    old_ = getpriority(PRIO_PROCESS, ThisThread());
    if (errno != 0 || old_ <= kHighNice) return;
    raised_ = setpriority(PRIO_PROCESS, ThisThread(), kHighNice) == 0;
}

RaisedPriority::~RaisedPriority() {
    if (raised_) setpriority(PRIO_PROCESS, ThisThread(), old_);
}

ThreadPriority PriorityFromSetting(int value) {
    switch (value) {
        case 0:
            return ThreadPriority::BelowNormal;
        case 1:
            return ThreadPriority::Normal;
        case 2:
            return ThreadPriority::Highest;
        default:
            return ThreadPriority::TimeCritical;
    }
}

}  // namespace orvando
