/*
 * One mutex orders Post against Register, so a post is queued on the current receiver, kept for
 * the target's first one, or dropped.
 */
#include "ui/qt_poster.h"

#include <QCoreApplication>

namespace orvando {

QEvent::Type PostedCommandEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void QtPoster::Post(Target target, uint32_t id, int64_t param) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto index = static_cast<size_t>(target);
    // Posting under the lock keeps a receiver from unregistering, and then being destroyed,
    // between lookup and post.
    if (QObject* receiver = receivers_[index]) {
        QCoreApplication::postEvent(receiver, new PostedCommandEvent(id, param));
    } else if (!registered_[index] && waiting_[index].size() < kMaxWaiting) {
        waiting_[index].push_back({id, param});
    }
}

void QtPoster::Register(Target target, QObject* receiver) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto index = static_cast<size_t>(target);
    receivers_[index] = receiver;
    // registered_ keeps its value, so posts after an unregistration are dropped, not kept.
    if (!receiver) return;
    registered_[index] = true;
    // Queued before the lock is released, so no newer post overtakes these.
    for (const Waiting& post : waiting_[index])
        QCoreApplication::postEvent(receiver, new PostedCommandEvent(post.id, post.param));
    waiting_[index].clear();
    waiting_[index].shrink_to_fit();
}

}  // namespace orvando
