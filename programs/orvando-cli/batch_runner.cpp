/*
 * Carries out parsed statements on the document one at a time and reports through the batch user
 * interface. Run first hands over the statement's dialog answers, then dispatches on its kind,
 * lets Settle drain jobs and posts, and only then drops the answers. Failure reaches the caller
 * two ways: a false result from the statement's own method, or the stop flag the interface raised
 * meanwhile.
 */
#include "programs/orvando-cli/batch_runner.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/orvando_doc.h"
#include "core/platform/poster.h"
#include "view/time_format.h"

namespace orvando::cli {
namespace {

constexpr const char* kLockedNote = "the selection is locked (lock off to change it)";

}  // namespace

BatchRunner::BatchRunner(COrvandoDoc& doc, BatchUi& ui, QueuePoster& posts)
    : doc_(doc), ui_(ui), posts_(posts), router_(doc) {}

bool BatchRunner::Run(const Statement& statement) {
    using Kind = Statement::Kind;
    // Comes before the dispatch because dialogs opened by the command take their answers from
    // here; it also clears the stop flag of the previous statement.
    ui_.BeginStatement(statement.answers);
    bool ok = true;
    switch (statement.kind) {
        case Kind::kCommand:
            ok = RunCommand(statement);
            break;
        case Kind::kSelect:
            ok = Select(statement);
            break;
        case Kind::kSelectAll:
            ok = SelectAll(true);
            break;
        case Kind::kSelectNone:
            ok = SelectAll(false);
            break;
        case Kind::kLock: {
            SelectionRange& selection = doc_.Store().Selection();
            // A toggle looks at the present state: lock 0 becomes 1, and a nonzero lock becomes 0.
            const bool on = statement.toggle ? selection.lock == 0 : statement.on;
            selection.lock = on ? 1 : 0;
            break;
        }
        case Kind::kMarkAdd:
            ok = AddMark(statement);
            break;
        case Kind::kMarkClear:
            doc_.Store().Marks().Clear();
            break;
        case Kind::kMp3:
            ui_.SetMp3(statement.mp3);
            break;
        case Kind::kEncode:
            ui_.SetEncode(statement.encode);
            break;
        case Kind::kInfo:
            Info();
            break;
    }
    // Must precede EndStatement: a dialog or message caused by a delivered post still belongs to
    // this statement and needs its answers.
    Settle();
    ui_.EndStatement();
    // EndStatement leaves the stop flag alone, so this still sees a stop icon shown while the
    // command ran or its posts were delivered.
    return ok && !ui_.StopShown();
}

bool BatchRunner::RunCommand(const Statement& statement) {
    if (router_.Run(statement.command)) return true;
    ui_.Error("command not available: " + statement.name);
    return false;
}

uint32_t BatchRunner::FramesOf(const std::string& text) const {
    const WaveFormatInfo& format = doc_.Store().Format();
    // A colon makes the text a time, anything else a frame count: "1:30" goes through the sample
    // rate, "500" does not. With a wave of 1000 frames, "5000" yields 1000, so the length itself
    // is a possible result.
    const PositionFormat kind =
        text.find(':') != std::string::npos ? PositionFormat::kTime : PositionFormat::kFrames;
    return std::min(ReadPosition(text, kind, format.GetRate()), format.GetLength());
}

// The Set Selection dialog's OK: both positions limited to the wave and put in order.
bool BatchRunner::Select(const Statement& statement) {
    if (!doc_.HasWave()) {
        ui_.Error("command not available: " + statement.name);
        return false;
    }
    SelectionRange& selection = doc_.Store().Selection();
    // A locked selection gives a note but returns true, so the statement does not count as failed.
    if (selection.lock) {
        ui_.Note(kLockedNote);
        return true;
    }
    uint32_t start = FramesOf(statement.start);
    uint32_t end = FramesOf(statement.end);
    // Typed positions 500 and 200 become start 200 and end 500.
    if (end < start) std::swap(start, end);
    selection.start = start;
    selection.end = end;
    // A negative channel means none was given, and the selection keeps the one it has.
    if (statement.channel >= 0) selection.channel = statement.channel;
    return true;
}

// Select All and Release Selection as the view runs them: a locked selection stays.
bool BatchRunner::SelectAll(bool all) {
    SelectionRange& selection = doc_.Store().Selection();
    const bool changed =
        all ? selection.SelectAll(doc_.Store().Format().GetLength()) : selection.Release();
    if (!changed) ui_.Note(kLockedNote);
    return true;
}

bool BatchRunner::AddMark(const Statement& statement) {
    if (!doc_.HasWave()) {
        ui_.Error("command not available: " + statement.name);
        return false;
    }
    doc_.Store().Marks().Add(FramesOf(statement.start));
    return true;
}

void BatchRunner::Info() {
    WaveStore& store = doc_.Store();
    WaveFormatInfo& format = store.Format();
    ui_.Print("length=" + std::to_string(format.GetLength()) + " rate=" +
              std::to_string(format.GetRate()) + " bits=" + std::to_string(format.GetBits()) +
              " channels=" + std::to_string(format.GetChannels()) + " version=" +
              std::to_string(store.Current()) + " top=" + std::to_string(store.Top()) +
              " modified=" + (doc_.IsModified() ? "1" : "0"));
}

void BatchRunner::Deliver(const PostedCommand& post) {
    if (post.target != Target::MainWindow) return;  // there are no other windows
    // No return here: progress is drawn and also goes on to the document, unlike in the busy loop
    // of Settle, which only draws it.
    if (post.id == cmd::kProgress) ui_.ShowProgress(post.param);
    doc_.DeliverToMainWindow(post);
}

void BatchRunner::Settle() {
    // A background job (a copy, the peak scan) runs without the progress dialog: its
    // progress is drawn meanwhile, and the rest waits until it has ended, as the main window
    // would see it only afterwards.
    std::vector<PostedCommand> later;
    while (doc_.IsBusy()) {
        for (const PostedCommand& post : posts_.Take()) {
            if (post.target == Target::MainWindow && post.id == cmd::kProgress)
                ui_.ShowProgress(post.param);
            else
                later.push_back(post);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    doc_.WaitForJobs();
    // Delivering may post again (New after a failed open); a few rounds take it all.
    for (int round = 0; round < 8; ++round) {
        // A moved-from vector has no guaranteed content, so it is cleared; from the second round
        // on only newly taken posts count.
        std::vector<PostedCommand> posts = std::move(later);
        later.clear();
        // Posts that arrived after the busy loop's last Take go behind the held ones, which keeps
        // the order of posting.
        for (const PostedCommand& post : posts_.Take())
            posts.push_back(post);
        if (posts.empty()) break;
        for (const PostedCommand& post : posts)
            Deliver(post);
        // Delivery may have started another job; waiting here lets the next round pick up what it
        // posted. The limit of eight rounds ends the loop even if posts keep causing new ones.
        doc_.WaitForJobs();
    }
}

}  // namespace orvando::cli
