#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvando {

// One running editor per user. The first start holds a lock in a folder of the user's own
// and listens on a local socket there; a later start finds the lock taken, hands the file it
// was given to the first through the socket, and ends. The folder is the user's own (mode
// 0700), and the first instance accepts only peers of its own user.
class SingleInstance {
  public:
    // The tag a hand-off carries, as the running instance expects it.
    static constexpr uint32_t kHandOffTag = 159;
    // How long a whole hand-off may take, on either side: a later start gives up sending
    // then, and the running instance drops a message that has not come complete.
    static constexpr std::chrono::milliseconds kHandOffLimit{2000};

    // Takes the lock in `folder` (created with mode 0700 when missing; refused when it
    // belongs to someone else or others may enter it). Empty folder: DefaultFolder().
    static std::unique_ptr<SingleInstance> Acquire(const std::string& folder = std::string());
    // $XDG_RUNTIME_DIR/orvando, else ~/.cache/orvando: places no other user can create
    // before us, unlike a fixed name in the shared temporary folder.
    static std::string DefaultFolder();

    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // This process holds the lock: it is the running instance.
    bool IsFirst() const { return listener_ >= 0; }
    // False when the folder, the lock or the socket could not be had (then the program runs
    // on its own, without the guard).
    bool IsUsable() const { return usable_; }

    // A later start: gives `path` to the running instance, waiting at most kHandOffLimit in
    // all. False when it could not be delivered (nobody listens, or the running instance
    // takes no connections).
    bool HandOff(const std::string& path) const;
    // The running instance: the paths handed over since the last call, without waiting.
    // Messages that are still coming are kept for the next call; connections from other
    // users, messages that say nothing valid, are too long or late, are dropped.
    std::vector<std::string> TakeHandOffs();
    // For an event loop to watch (-1 in a later start): readable when TakeHandOffs has
    // something to do (a new connection, more of a message, a message's time is up).
    int WatchDescriptor() const { return watch_; }

    const std::string& Folder() const { return folder_; }

  private:
    // A hand-off being read.
    struct Incoming {
        int fd = -1;
        std::string bytes;
        std::chrono::steady_clock::time_point deadline;
    };

    SingleInstance() = default;
    bool Listen();
    void AcceptAll();
    // Reads what has come; true when the connection is done (complete, bad or late).
    bool ReadSome(Incoming& incoming, std::vector<std::string>* paths);
    void Drop(const Incoming& incoming);
    void ArmTimer();

    std::string folder_;
    int lock_ = -1;
    int listener_ = -1;
    int watch_ = -1;  // epoll over the listener, the incoming connections and the timer
    int timer_ = -1;  // wakes the loop when the oldest incoming message is due
    std::vector<Incoming> incoming_;
    bool usable_ = false;
};

}  // namespace orvando
