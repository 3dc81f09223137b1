/*
 * Stands in for the user: a question takes its answer from the front of a queue the test filled
 * beforehand, so answers must be queued in the order the questions will come. An empty queue gives
 * the declining answer (cancel, false or nullopt) instead of blocking. One mutex guards the
 * queues, logs and settings, and the getters return copies, so a test can look while another
 * thread is still asking. Scripted callbacks and the progress loop run after the mutex is
 * released. RunProgress needs a queue from Attach first.
 */
#include "tests/support/scripted_ui.h"

#include <stdexcept>

#include "core/platform/poster.h"
#include "core/platform/job_progress.h"

namespace orvando {

namespace {

// The caller must hold the mutex. A queued nullopt is a scripted cancel and is used up like any
// answer: a queue of {nullopt, 2} gives nullopt, then 2, then nullopt again because it is empty.
template <typename T>
std::optional<T> TakeFront(std::deque<std::optional<T>>& queue) {
    if (queue.empty()) return std::nullopt;
    std::optional<T> value = std::move(queue.front());
    queue.pop_front();
    return value;
}

}  // namespace

void ScriptedUi::ShowMessage(const std::string& text, Icon icon) {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back({text, icon});
}

UiPort::Answer ScriptedUi::AskYesNoCancel(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Logged before the queue is looked at, so an unscripted question still shows up in
    // Questions().
    questions_.push_back(text);
    // An unscripted question must not say yes to anything.
    if (answers_.empty()) return Answer::Cancel;
    Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

bool ScriptedUi::AskOkCancel(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    questions_.push_back(text);
    if (okCancel_.empty()) return false;
    const bool ok = okCancel_.front();
    okCancel_.pop_front();
    return ok;
}

bool ScriptedUi::OpenFolder(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    openedFolders_.push_back(path);
    // A standing setting, not a queue: the same result for every call until SetOpenFolderResult
    // changes it.
    return openFolderResult_;
}

std::optional<FileDialogResult> ScriptedUi::AskFile(const FileDialogRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    fileRequests_.push_back(request);
    std::optional<FileDialogResult> result = TakeFront(files_);
    // QueueFile(path) marks its results with -1, which is replaced here so that the caller never
    // sees it. A request with 16 bits and 2 channels gets back type 0, 16 and 2. A cancel has no
    // result to fill in.
    if (result && result->typeIndex < 0) {  // a bare path: the request's own format
        result->typeIndex = 0;
        result->bits = request.bits;
        result->channels = request.channels;
    }
    return result;
}

// The proposed format is neither used nor logged.
std::optional<UiPort::Format> ScriptedUi::AskFormat(Format) {
    std::lock_guard<std::mutex> lock(mutex_);
    return TakeFront(formats_);
}

std::optional<int> ScriptedUi::AskChoice(const ChoiceRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    choiceRequests_.push_back(request);
    return TakeFront(choices_);
}

bool ScriptedUi::RunEffectDialog(EffectDialogRequest& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Copied before the values are overwritten, so EffectRequests() shows what the dialog was
    // opened with.
    effectRequests_.push_back(request);
    if (effects_.empty()) return false;
    EffectAnswer answer = std::move(effects_.front());
    effects_.pop_front();
    if (!answer.values) return false;
    // The shorter list sets the end: scripting {5} for a request with three values changes the
    // first and keeps the other two, and surplus scripted values are dropped.
    for (size_t i = 0; i < answer.values->size() && i < request.values.size(); ++i)
        request.values[i] = (*answer.values)[i];
    if (answer.selectionOnly) request.selectionOnly = *answer.selectionOnly;
    return true;
}

bool ScriptedUi::RunPluginDialog(PluginDialog& dialog) {
    std::function<void(PluginDialog&)> answer;
    {
        // The lock ends with this block: std::mutex is not recursive, so an answer that queues or
        // reads something here would otherwise deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        pluginDialogs_.push_back(dialog);
        if (pluginAnswers_.empty()) return false;
        answer = std::move(pluginAnswers_.front());
        pluginAnswers_.pop_front();
    }
    // An empty function is a scripted cancel; calling it would throw std::bad_function_call.
    if (!answer) return false;
    answer(dialog);
    return true;
}

void ScriptedUi::RunProgress(JobProgress& dialog) {
    QueuePoster* posts;
    std::function<void(const PostedCommand&)> deliver;
    bool cancel;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++progressRuns_;
        posts = posts_;
        deliver = deliver_;
        // Read once per run: a later SetCancelProgress affects only the next run.
        cancel = cancelProgress_;
    }
    if (!posts) throw std::logic_error("ScriptedUi::RunProgress without an attached queue");
    RunProgressFromQueue(dialog, *posts, deliver, cancel);
}

bool ScriptedUi::RunRecording(const RecordingRequest& request) {
    std::function<bool(const RecordingRequest&)> window;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ++recordingRuns_;
        // Copied, not moved out, so the same window serves later recordings too.
        window = recording_;
    }
    return window ? window(request) : false;
}

void ScriptedUi::SetRecording(std::function<bool(const RecordingRequest&)> window) {
    std::lock_guard<std::mutex> lock(mutex_);
    recording_ = std::move(window);
}

int ScriptedUi::RecordingRuns() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return recordingRuns_;
}

// The queue is borrowed and must outlive every RunProgress that uses it.
void ScriptedUi::Attach(QueuePoster* posts, std::function<void(const PostedCommand&)> deliver) {
    std::lock_guard<std::mutex> lock(mutex_);
    posts_ = posts;
    deliver_ = std::move(deliver);
}

void ScriptedUi::QueueAnswer(Answer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(answer);
}

void ScriptedUi::QueueOkCancel(bool ok) {
    std::lock_guard<std::mutex> lock(mutex_);
    okCancel_.push_back(ok);
}

void ScriptedUi::SetOpenFolderResult(bool ok) {
    std::lock_guard<std::mutex> lock(mutex_);
    openFolderResult_ = ok;
}

void ScriptedUi::QueueFile(std::optional<FileDialogResult> result) {
    std::lock_guard<std::mutex> lock(mutex_);
    files_.push_back(std::move(result));
}

void ScriptedUi::QueueFile(const std::string& path) {
    FileDialogResult result;
    result.path = path;
    result.typeIndex = -1;
    // No lock is taken here, because the overload called takes it.
    QueueFile(std::optional<FileDialogResult>(result));
}

void ScriptedUi::QueueFormat(std::optional<Format> format) {
    std::lock_guard<std::mutex> lock(mutex_);
    formats_.push_back(format);
}

void ScriptedUi::QueueChoice(std::optional<int> choice) {
    std::lock_guard<std::mutex> lock(mutex_);
    choices_.push_back(choice);
}

void ScriptedUi::QueueEffect(std::optional<std::vector<double>> values,
                             std::optional<bool> selectionOnly) {
    std::lock_guard<std::mutex> lock(mutex_);
    effects_.push_back({std::move(values), selectionOnly});
}

void ScriptedUi::QueuePluginDialog(std::function<void(PluginDialog&)> answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    pluginAnswers_.push_back(std::move(answer));
}

void ScriptedUi::SetCancelProgress(bool cancel) {
    std::lock_guard<std::mutex> lock(mutex_);
    cancelProgress_ = cancel;
}

std::vector<ScriptedUi::Message> ScriptedUi::Messages() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

std::vector<std::string> ScriptedUi::Questions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return questions_;
}

std::vector<std::string> ScriptedUi::OpenedFolders() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return openedFolders_;
}

std::vector<FileDialogRequest> ScriptedUi::FileRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fileRequests_;
}

std::vector<ChoiceRequest> ScriptedUi::ChoiceRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return choiceRequests_;
}

std::vector<EffectDialogRequest> ScriptedUi::EffectRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return effectRequests_;
}

std::vector<PluginDialog> ScriptedUi::PluginDialogs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pluginDialogs_;
}

int ScriptedUi::ProgressRuns() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return progressRuns_;
}

}  // namespace orvando
