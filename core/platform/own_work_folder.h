#pragma once

#include <memory>
#include <string>
#include <vector>

namespace orvando {

// A folder of one running program inside the working folder ("Orvando-XXXXXX/"), held for the
// program's life by an flock'ed lock file in it. Programs that share a home (the editor and
// the batch program) keep their working files apart this way, and the files of a program that
// ended without cleaning up (a crash) can be told from those of a live one: nobody holds
// their lock.
class OwnWorkFolder {
  public:
    OwnWorkFolder() = default;
    // Release ().
    ~OwnWorkFolder();
    OwnWorkFolder(const OwnWorkFolder&) = delete;
    OwnWorkFolder& operator=(const OwnWorkFolder&) = delete;

    // Makes a new folder in `parent` (which ends with "/") and locks it; false with the
    // system's reason in *error when the parent cannot take one.
    bool Acquire(const std::string& parent, std::string* error);
    // Unlocks the folder; a folder with nothing but its lock file in it is removed.
    void Release();

    // The folder, ending with "/"; empty when none is held.
    const std::string& Path() const { return path_; }
    bool IsHeld() const { return lock_ >= 0; }

    // The folders in `parent` whose program has ended, locked for the caller until the
    // objects end. Those with nothing left in them are removed on the way.
    static std::vector<std::unique_ptr<OwnWorkFolder>> TakeOverEnded(const std::string& parent);

  private:
    // Locks the folder at `path` when no live program holds it.
    bool TakeOver(const std::string& path);

    std::string path_;
    int lock_ = -1;
};

}  // namespace orvando
