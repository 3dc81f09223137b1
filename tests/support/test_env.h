#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/platform/poster.h"
#include "core/platform/profile.h"
#include "core/platform/services.h"
#include "core/platform/ui_port.h"
#include "tests/support/scripted_ui.h"

namespace orvando::test {

// A folder made under $TMPDIR for one test and removed with everything in it afterwards.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Ends with "/".
    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + name; }

  private:
    std::string path_;
};

// A program folder and a home folder in a TempDir, with a Profile on the home's
// "Orvando.ini", a QueuePoster and a ScriptedUi: the surroundings the engine expects.
struct TestEnv {
    TestEnv();
    TempDir dir;
    Folders folders;
    std::unique_ptr<Profile> profile;
    QueuePoster poster;
    ScriptedUi ui;

    Services services();
    // Links a plug-in the build made (e.g. "Kfx/Bandlimit.kfx") into this program folder, so a
    // test decides which plug-ins its program has. Returns the installed path.
    std::string InstallPlugin(const std::string& relative);
    // The default working folder, home + "Temp/".
    std::string WorkFolder() const { return folders.home + "Temp/"; }
};

// Restores the current directory at the end of a test.
class CwdGuard {
  public:
    CwdGuard() : saved_(std::filesystem::current_path()) {}
    ~CwdGuard() { std::filesystem::current_path(saved_); }

  private:
    std::filesystem::path saved_;
};

// The path of a file the build wrote into its program folder (bin/), e.g. "Kan/Max.kan".
std::string BuiltFile(const std::string& relative);

// Reads a whole file (empty when missing).
std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& bytes);

// Connects a raw client to the socket of the running instance whose folder is `folder`;
// -1 when refused (a non-blocking one is refused at once when the queue is full).
int ConnectToInstance(const std::string& folder, bool nonBlocking = false);

// Runs `check` as a user who is not root, so that permission checks hold as for anyone. Run
// as root, `dir` is given to the user nobody and `check` runs in a child process that has
// become that user; its failures are the test's. Otherwise `check` runs here.
void AsUnprivilegedUser(const TempDir& dir, const std::function<void()>& check);

}  // namespace orvando::test
