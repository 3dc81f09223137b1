/*
 * Answers the program's dialogs and messages without a user: replies come from the current
 * statement's answers, from the lasting mp3 and encode settings, or are fixed. BeginStatement
 * installs the answers and EndStatement discards them, while the two settings stay until replaced.
 * One mutex guards this state and the progress bar, so text lines and the bar do not mix. Attach
 * has to supply the post queue before RunProgress, which dereferences it.
 */
#include "programs/orvando-cli/batch_ui.h"

#include <algorithm>

#include "core/platform/poster.h"
#include "core/platform/job_progress.h"

namespace orvando::cli {
namespace {

// Compared with the whole question, while the save question is recognised by its ending alone, so
// the text before that may vary. Both must match the wording exactly, down to the leading space.
constexpr const char* kLeftoverQuestion = "Opening the Work Folder?";
constexpr const char* kSaveQuestionEnd = " , do you save?";
constexpr int kBarWidth = 40;

// Message texts of the old program often end in a line break of their own.
std::string WithoutTrailingBreaks(std::string text) {
    // "Done\r\n" becomes "Done"; breaks inside the text stay.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

// The list field that offers `item`, or nullptr.
PluginDialog::Field* ListWith(PluginDialog& dialog, const std::string& item) {
    // The match is exact and the first list wins. The pointer refers into dialog.fields and holds
    // only as long as that container is not changed.
    for (PluginDialog::Field& field : dialog.fields)
        if (field.kind == PluginDialog::Field::Kind::List &&
            std::find(field.items.begin(), field.items.end(), item) != field.items.end())
            return &field;
    return nullptr;
}

// The title of the MP3 encoder's settings dialog, which the mp3 statement answers.
constexpr const char* kMp3DialogTitle = "午後のこ～だ設定";

void Select(PluginDialog::Field& list, const std::string& item) {
    // The item must be in the list, which callers establish with ListWith; otherwise the index
    // would be one past the last item.
    list.selected = int(std::find(list.items.begin(), list.items.end(), item) - list.items.begin());
}

}  // namespace

BatchUi::BatchUi(std::FILE* out, std::FILE* err, bool drawProgress)
    : out_(out), err_(err), drawProgress_(drawProgress) {}

void BatchUi::ClearBarLocked() {
    // -1 stands for no bar on the terminal. As with the other Locked method, the caller already
    // holds the mutex, which cannot be locked twice by one thread.
    if (barPercent_ < 0) return;
    std::fputs("\r\033[K", err_);
    std::fflush(err_);
    barPercent_ = -1;
}

void BatchUi::WriteLineLocked(std::FILE* to, const std::string& text) {
    // The bar has no line break of its own, so without this the text would continue on its line.
    // The next progress post draws it anew, even at the same percentage.
    ClearBarLocked();
    std::fputs(text.c_str(), to);
    std::fputc('\n', to);
    std::fflush(to);
}

void BatchUi::ShowMessage(const std::string& text, Icon icon) {
    std::lock_guard<std::mutex> lock(mutex_);
    const std::string shown = WithoutTrailingBreaks(text);
    if (icon == Icon::Stop) {
        // Remembered until the next BeginStatement; BatchRunner::Run turns it into a failed
        // statement.
        stopShown_ = true;
        WriteLineLocked(err_, "error: " + shown);
    } else if (icon == Icon::Information && answers_.resultsToStdout) {
        WriteLineLocked(out_, shown);
    } else {
        WriteLineLocked(err_, "note: " + shown);
    }
}

UiPort::Answer BatchUi::AskYesNoCancel(const std::string& text) {
    // Only the save question gets No; this one and unknown questions are cancelled.
    if (text == kLeftoverQuestion) return Answer::Cancel;
    if (text.ends_with(kSaveQuestionEnd)) return Answer::No;
    return Answer::Cancel;
}

bool BatchUi::AskOkCancel(const std::string&) {
    return true;
}

bool BatchUi::OpenFolder(const std::string&) {
    return false;
}

std::optional<FileDialogResult> BatchUi::AskFile(const FileDialogRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Each file dialog uses up one answer in the order given; once they run out, the dialog counts
    // as cancelled.
    if (answers_.files.empty()) return std::nullopt;
    const FileAnswer answer = answers_.files.front();
    answers_.files.pop_front();
    FileDialogResult result;
    result.path = answer.path;
    result.typeIndex = answer.typeIndex;
    // Bits or channels the statement left open keep what the dialog proposed.
    result.bits = answer.bits.value_or(request.bits);
    result.channels = answer.channels.value_or(request.channels);
    return result;
}

std::optional<UiPort::Format> BatchUi::AskFormat(Format) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::optional<Format> format = answers_.format;
    // Good for one dialog: a second format question in the same statement is cancelled.
    answers_.format.reset();
    return format;
}

std::optional<int> BatchUi::AskChoice(const ChoiceRequest& request) {
    std::optional<int> choice;
    {
        // The lock covers only taking the answer out. It is gone before a message can be shown,
        // since ShowMessage takes the same mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        choice = answers_.choice;
        answers_.choice.reset();
    }
    if (!choice) return std::nullopt;
    // The dialog would not let the user pick a greyed-out option either.
    if (*choice < 0 || size_t(*choice) >= request.options.size() ||
        !request.options[size_t(*choice)].enabled) {
        // A negative choice turns into a huge size_t, fails the comparison and is named by its
        // number; a disabled option is named by its text.
        std::string option = size_t(*choice) < request.options.size()
                                 ? request.options[size_t(*choice)].text
                                 : std::to_string(*choice);
        // An option "&Mix" is reported as "Mix".
        option.erase(std::remove(option.begin(), option.end(), '&'), option.end());
        Error("the mode \"" + option + "\" is not available here");
        return std::nullopt;
    }
    return choice;
}

bool BatchUi::RunEffectDialog(EffectDialogRequest& request) {
    std::optional<EffectAnswer> answer;
    std::string name;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        answer = std::move(answers_.effect);
        // Moving from an optional leaves it engaged, so the reset is what marks the answer as
        // used.
        answers_.effect.reset();
        name = answers_.commandName;
    }
    if (!answer) return false;
    if (answer->values.size() > request.values.size()) {
        Error(name + " takes " + std::to_string(request.values.size()) + " values, not " +
              std::to_string(answer->values.size()));
        return false;
    }
    // Fewer values than the dialog has are accepted: two answers for three values leave the third
    // at its preset.
    std::copy(answer->values.begin(), answer->values.end(), request.values.begin());
    request.selectionOnly = answer->selectionOnly && request.selectionOnlyAllowed;
    return true;
}

bool BatchUi::RunPluginDialog(PluginDialog& dialog) {
    std::optional<Mp3Answer> mp3;
    std::optional<std::string> encode;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied rather than taken, so one setting answers this dialog in later statements too.
        mp3 = mp3_;
        encode = encode_;
    }
    // An mp3 statement answers the MP3 encoder's dialog, an encode statement the others';
    // without one the dialog's own presets are the answer.
    if (dialog.title != kMp3DialogTitle) {
        if (!encode) return true;
        PluginDialog::Field* list = ListWith(dialog, *encode);
        if (!list) {
            Error("\"" + dialog.title + "\" offers no \"" + *encode + "\"");
            return false;
        }
        Select(*list, *encode);
        return true;
    }
    if (!mp3) return true;
    PluginDialog::Field* modes = ListWith(dialog, mp3->mode);
    // List entries are compared as text, so a bitrate of 128 needs an item reading exactly "128".
    const std::string bitrate = std::to_string(mp3->bitrate);
    PluginDialog::Field* bitrates = ListWith(dialog, bitrate);
    // Both lists are looked up before either is changed; a refusal leaves the dialog's presets
    // untouched.
    if (!modes || !bitrates) {
        Error("\"" + dialog.title + "\" offers no " +
              (!modes ? "encode mode \"" + mp3->mode + "\"" : "bitrate " + bitrate));
        return false;
    }
    Select(*modes, mp3->mode);
    Select(*bitrates, bitrate);
    for (PluginDialog::Field& field : dialog.fields)
        if (field.kind == PluginDialog::Field::Kind::Check) {
            // Only the first check box is set; further ones keep their presets.
            field.checked = mp3->psychoAcoustic;
            break;
        }
    return true;
}

void BatchUi::RunProgress(JobProgress& dialog) {
    QueuePoster* posts;
    std::function<void(const PostedCommand&)> deliver;
    {
        // Copied out so that the mutex is free while the queue runs: a delivered post can lead to
        // ShowProgress or ShowMessage, which lock it themselves.
        std::lock_guard<std::mutex> lock(mutex_);
        posts = posts_;
        deliver = deliver_;
    }
    RunProgressFromQueue(dialog, *posts, deliver);
}

bool BatchUi::RunRecording(const RecordingRequest&) {
    Error("recording is not available here: the batch program has no sound input");
    return false;
}

void BatchUi::Attach(QueuePoster* posts, std::function<void(const PostedCommand&)> deliver) {
    std::lock_guard<std::mutex> lock(mutex_);
    posts_ = posts;
    deliver_ = std::move(deliver);
}

void BatchUi::BeginStatement(Answers answers) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_ = std::move(answers);
    // Reset here and not in EndStatement, so that StopShown can still be asked after the statement
    // has ended.
    stopShown_ = false;
}

void BatchUi::EndStatement() {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearBarLocked();
    answers_ = Answers();
}

bool BatchUi::StopShown() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stopShown_;
}

void BatchUi::Print(const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    WriteLineLocked(out_, line);
}

void BatchUi::ShowProgress(int64_t percent) {
    if (!drawProgress_) return;
    // Limited before narrowing to int; it also keeps the filled part within 0 to 40, so neither
    // string length below can go negative.
    const int p = int(std::clamp<int64_t>(percent, 0, 100));
    std::lock_guard<std::mutex> lock(mutex_);
    // Repeated percentages are skipped, which spares the terminal needless redrawing.
    if (p == barPercent_) return;
    barPercent_ = p;
    // At 37 %, 37 * 40 / 100 gives 14 '#' and 26 '-'.
    const int filled = p * kBarWidth / 100;
    std::string bar = "\r[" + std::string(size_t(filled), '#') +
                      std::string(size_t(kBarWidth - filled), '-') + "] ";
    // Pads the number to three places, so 5, 50 and 100 give lines of equal length and each one
    // fully overwrites the last after the "\r".
    if (p < 100) bar += ' ';
    if (p < 10) bar += ' ';
    bar += std::to_string(p) + "%";
    std::fputs(bar.c_str(), err_);
    std::fflush(err_);
}

void BatchUi::SetEncode(std::string entry) {
    std::lock_guard<std::mutex> lock(mutex_);
    encode_ = std::move(entry);
}

void BatchUi::SetMp3(Mp3Answer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    mp3_ = std::move(answer);
}

}  // namespace orvando::cli
