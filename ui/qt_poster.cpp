/*
 * Turns posts from any thread into Qt events queued for the object registered under the post's
 * target.
 */
#include "ui/qt_poster.h"

#include <QCoreApplication>

namespace orvando {

QEvent::Type PostedCommandEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void QtPoster::Post(Target target, uint32_t id, int64_t param) {
    // Held through postEvent, so once Register has replaced a receiver, no new post for that
    // target reaches it.
    std::lock_guard<std::mutex> lock(mutex_);
    QObject* receiver = receivers_[static_cast<size_t>(target)];
    if (receiver) QCoreApplication::postEvent(receiver, new PostedCommandEvent(id, param));
}

void QtPoster::Register(Target target, QObject* receiver) {
    std::lock_guard<std::mutex> lock(mutex_);
    receivers_[static_cast<size_t>(target)] = receiver;
}

}  // namespace orvando
