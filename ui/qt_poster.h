#pragma once

#include <QEvent>
#include <QObject>
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "core/platform/poster.h"

namespace orvando {

// A command posted to a window, delivered on the user-interface thread.
class PostedCommandEvent : public QEvent {
  public:
    static QEvent::Type EventType();
    PostedCommandEvent(uint32_t id, int64_t param) : QEvent(EventType()), id(id), param(param) {}
    const uint32_t id;
    const int64_t param;
};

// The windows' Poster: a post from any thread becomes a PostedCommandEvent for the object
// registered for its target, delivered by the event loop on the user-interface thread (so
// a modal dialog's loop delivers it too). Posts made before the target's first object
// registers (a file opened at the start, before the window exists) wait for it, up to
// kMaxWaiting; after that, posts to a target with no object are dropped.
class QtPoster : public Poster {
  public:
    void Post(Target target, uint32_t id, int64_t param) override;
    // The object that receives the target's posts (it handles PostedCommandEvent in its
    // event()); null unregisters, which a receiver does before it is destroyed (posts already
    // queued for it go with it). User-interface thread.
    void Register(Target target, QObject* receiver);

    static constexpr size_t kMaxWaiting = 1024;

  private:
    struct Waiting {
        uint32_t id;
        int64_t param;
    };
    std::mutex mutex_;
    std::array<QObject*, 6> receivers_{};
    std::array<bool, 6> registered_{};
    std::array<std::vector<Waiting>, 6> waiting_;
};

}  // namespace orvando
