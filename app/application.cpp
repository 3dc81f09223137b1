/*
 * Parses the command line, decides whether this process runs or hands its file to a running one,
 * then builds the document. ClaimInstance fills instance_ and Start fills doc_; OpenHandOffs needs
 * both. The settings and help queries work from construction on.
 */
#include "app/application.h"

#include "core/platform/file_system.h"
#include "core/platform/ui_port.h"

namespace orvando {

Application::CommandLine Application::ParseCommandLine(const std::vector<std::string>& args) {
    CommandLine line;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--home") {
            if (i + 1 >= args.size()) {
                line.error = "--home needs a folder";
                return line;
            }
            // The next argument is consumed whatever it looks like, so "--home --x" makes "--x"
            // the folder.
            line.home = args[++i];
        } else if (arg.rfind("--home=", 0) == 0) {
            // The prefix is 7 characters long: "--home=/tmp/a" gives "/tmp/a", and a bare
            // "--home=" leaves home empty.
            line.home = arg.substr(7);
        } else if (arg.size() > 1 && arg[0] == '-') {
            line.error = "unknown option: " + arg;
            return line;
        } else if (line.file.empty()) {
            // A lone "-" also lands here, since an option needs a second character; further file
            // arguments are dropped without an error.
            line.file = arg;
        }
    }
    return line;
}

// folders_ must stay declared before profile_, whose path is read from the member after the move.
Application::Application(Folders folders)
    : folders_(std::move(folders)), profile_(folders_.IniPath()) {}

Application::~Application() = default;

bool Application::ClaimInstance(const std::string& file, const std::string& runtimeFolder,
                                UiPort* ui) {
    instance_ = SingleInstance::Acquire(runtimeFolder);
    if (!instance_->IsUsable()) {
        if (ui) ui->ShowMessage(kNoInstanceGuard + instance_->Folder(), UiPort::Icon::Warning);
        return true;
    }
    if (instance_->IsFirst()) return true;
    // Without a file nothing is handed over and no message appears, but this start still ends.
    if (!file.empty() && !instance_->HandOff(file) && ui)
        ui->ShowMessage(kHandOffFailed + file, UiPort::Icon::Warning);
    return false;
}

COrvandoDoc& Application::Start(Poster* poster, UiPort* ui, const std::string& file,
                                OutputSystem* output, InputSystem* input) {
    // The preset folders of the effect dialogs live under Effect/.
    CreateFolder(folders_.InHome("Effect/"));
    doc_ = std::make_unique<COrvandoDoc>(Services{folders_, &profile_, poster, ui}, output, input);
    // What an ended program was recording first: the file named next offers to save it.
    doc_->OpenInterruptedTake();
    if (!file.empty()) {
        // The take's peak scan runs first: nothing opens while a job runs.
        doc_->WaitForJobs();
        doc_->Files().OpenPath(file);
    }
    profile_.WriteInt("Kfx", "Language", 0);
    return *doc_;
}

void Application::OpenHandOffs() {
    // Returning before TakeHandOffs leaves the queue untouched until a document exists to open the
    // files.
    if (!instance_ || !doc_) return;
    for (const std::string& path : instance_->TakeHandOffs()) {
        // Only what names an existing file of its own is opened.
        if (path.empty() || path[0] != '/' || !FileExists(path)) continue;
        doc_->WaitForJobs();
        doc_->Files().OpenPath(path);
    }
}

bool Application::ShowSplash() const {
    return profile_.GetInt("Option", "TitleShow", 1) != 0;
}

bool Application::StartMaximized() const {
    return profile_.GetInt("WindowPosition", "Zoom", 0) != 0;
}

std::string Application::HelpTopicPath(const std::string& topic) const {
    const std::string path = folders_.InProgram("help/" + topic);
    return FileExists(path) ? path : std::string();
}

}  // namespace orvando
