#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/orvando_doc.h"
#include "core/platform/folders.h"
#include "core/platform/profile.h"
#include "core/platform/single_instance.h"

namespace orvando {

class InputSystem;
class OutputSystem;
class Poster;
class UiPort;

// The start of the program and what it owns besides the document: the settings store, the
// single-instance lock, help topics. The editor adds its window on top; everything here
// runs without one, on the user-interface thread.
class Application {
  public:
    // "Cannot open the Help file.": a help topic that is not there or cannot be shown.
    static constexpr const char* kHelpMissing = "Cannot open the Help file.";
    // Told when a later start could not hand its file over, and when the one-window guard
    // cannot be set up (each followed by the file or the folder).
    static constexpr const char* kHandOffFailed =
        "Orvando is running but did not take the file in time. Open it there, or try again "
        "once it is free:\n";
    static constexpr const char* kNoInstanceGuard =
        "Orvando cannot make sure that it runs only once: this window runs on its own, and "
        "so will later starts. The folder it needs is missing, open to other users or not "
        "usable:\n";

    struct CommandLine {
        std::string home;   // --home DIR
        std::string file;   // the first argument that is not an option
        std::string error;  // a usage error, empty when the line is fine
    };
    static CommandLine ParseCommandLine(const std::vector<std::string>& args);

    // The settings store is the home folder's "Orvando.ini".
    explicit Application(Folders folders);
    ~Application();

    // One editor per user: true when this process is the one to run. A later start hands
    // `file` (when there is one) to the running one and gets false; it then ends without a
    // window. When the running one does not take the file in time, `ui` says so and this
    // start still ends: a second window beside a running one would not be the guard's. When
    // the guard cannot be had at all, `ui` says so and this start runs on its own. An empty
    // runtime folder takes the user's own.
    bool ClaimInstance(const std::string& file, const std::string& runtimeFolder = std::string(),
                       UiPort* ui = nullptr);

    // Makes the document (its store creates the folders and asks about leftovers), opens
    // `file` when given, and writes Kfx/Language 0, as every start does. The document plays
    // through `output` and records from `input` (not owned; without them it has no player
    // and no record command). An interrupted recording the user chose at the leftover
    // question is opened before `file`.
    COrvandoDoc& Start(Poster* poster, UiPort* ui, const std::string& file,
                       OutputSystem* output = nullptr, InputSystem* input = nullptr);

    // The files later starts handed over, each opened as the document in turn (OpenPath
    // offers to save changes first); anything but the absolute path of an existing file is
    // ignored. The window calls it when Instance()->WatchDescriptor() is readable.
    void OpenHandOffs();

    // Settings the window reads at start: the splash (Option/TitleShow, default 1) and a
    // maximised window (WindowPosition/Zoom, default 0).
    bool ShowSplash() const;
    bool StartMaximized() const;
    // The page of a help topic: help/<topic> in the program folder; empty when missing (the
    // caller shows kHelpMissing).
    std::string HelpTopicPath(const std::string& topic) const;

    const Folders& GetFolders() const { return folders_; }
    Profile& Settings() { return profile_; }
    COrvandoDoc* Document() { return doc_.get(); }
    SingleInstance* Instance() { return instance_.get(); }

  private:
    Folders folders_;
    Profile profile_;
    std::unique_ptr<SingleInstance> instance_;
    std::unique_ptr<COrvandoDoc> doc_;
};

}  // namespace orvando
