#include "app/record_command.h"

#include <cstdlib>
#include <optional>

#include "app/orvando_doc.h"
#include "core/platform/command_ids.h"
#include "core/platform/error.h"
#include "core/platform/file_system.h"
#include "core/platform/profile.h"
#include "core/platform/thread_priority.h"
#include "core/platform/ui_port.h"

namespace orvando {
namespace {

// What the writer puts before the first frame.
constexpr uint64_t kHeaderBytes = 44;

}  // namespace

bool RecordCommand::Run(uint32_t id) {
    if (id != cmdid::kRecord) return false;
    Record();
    return true;
}

std::string RecordCommand::TakePathName(const COrvandoDoc& doc) {
    std::string folder = doc.RecentFolders().Front();
    if (folder.empty()) {
        const char* home = std::getenv("HOME");
        folder = home && *home ? std::string(home) : doc.services_.folders.home;
    }
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    return folder + "/" + kTakeFile;
}

void RecordCommand::Record() {
    UiPort* ui = doc_.services_.ui;
    if (!ui || doc_.IsBusy()) return;
    // A modified wave is asked about by New's own save question instead.
    if (doc_.HasWave() && !doc_.IsModified() && !ui->AskOkCancel(kCloseQuestion)) return;
    doc_.StopPlayback();
    // Cancelling the save question keeps the wave, and nothing is recorded over it.
    if (!doc_.files_.NewDocument()) return;

    Profile* profile = doc_.services_.profile;
    std::optional<RaisedPriority> priority;
    if (!profile || profile->GetInt("Rec", "Priority", 1) != 0) priority.emplace();

    std::string path;
    try {
        path = doc_.store_.NewWorkFile(kTakeFile);
    } catch (const OrvandoError& e) {
        doc_.ShowStop(e.what());
        return;
    }
    WaveFileWriter& writer = doc_.store_.Writer();
    std::string error;
    if (!writer.Open(path, &error)) {
        doc_.ShowStop(error);
        RemoveFile(path);
        return;
    }
    RecordingRequest request;
    request.input = &input_;
    request.output = &output_;
    request.writer = &writer;
    request.services = doc_.services_;
    bool recorded = false;
    {
        // Every other command waits while the window is open.
        JobRunner::Hold busy(doc_.runner_);
        recorded = ui->RunRecording(request);
    }
    priority.reset();
    writer.Close();
    // A take stopped before its first block holds a header and nothing else.
    if (!recorded || FileSize(path).value_or(0) <= kHeaderBytes) {
        RemoveFile(path);
        return;
    }
    doc_.OpenTake(path);
}

}  // namespace orvando
