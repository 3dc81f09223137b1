#pragma once

#include <memory>
#include <string>
#include <vector>

namespace orvando {

// One running editor per user. The first start holds a lock in the user's runtime folder and
// listens on a local socket there; a later start finds the lock taken, hands the file it was
// given to the first through the socket, and ends. The folder is the user's own (mode 0700),
// and the first instance accepts only peers of its own user.
class SingleInstance {
  public:
    // The tag a hand-off carries, as the running instance expects it.
    static constexpr uint32_t kHandOffTag = 159;

    // Takes the lock in `folder` (created with mode 0700 when missing; refused when it
    // belongs to someone else or others may enter it). Empty folder: $XDG_RUNTIME_DIR, else
    // /tmp/orvando-<uid>.
    static std::unique_ptr<SingleInstance> Acquire(const std::string& folder = std::string());

    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // This process holds the lock: it is the running instance.
    bool IsFirst() const { return listener_ >= 0; }
    // False when the folder could not be used at all (then the program runs on its own).
    bool IsUsable() const { return usable_; }

    // A later start: gives `path` to the running instance. False when nobody took it.
    bool HandOff(const std::string& path) const;
    // The running instance: the paths handed over since the last call, without waiting.
    // Connections from other users, or that say nothing valid, are dropped.
    std::vector<std::string> TakeHandOffs();
    // The listening socket, for an event loop to watch (-1 in a later start).
    int ListenDescriptor() const { return listener_; }

    const std::string& Folder() const { return folder_; }

  private:
    SingleInstance() = default;

    std::string folder_;
    int lock_ = -1;
    int listener_ = -1;
    bool usable_ = false;
};

}  // namespace orvando
