#include "core/platform/ui_port.h"

namespace orvando {

void ScriptedUi::ShowMessage(const std::string& text, Icon icon) {
    std::lock_guard<std::mutex> lock(mutex_);
    messages_.push_back({text, icon});
}

UiPort::Answer ScriptedUi::AskYesNoCancel(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    questions_.push_back(text);
    // An unscripted question must not say yes to anything.
    if (answers_.empty()) return Answer::Cancel;
    Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

bool ScriptedUi::OpenFolder(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    openedFolders_.push_back(path);
    return openFolderResult_;
}

void ScriptedUi::QueueAnswer(Answer answer) {
    std::lock_guard<std::mutex> lock(mutex_);
    answers_.push_back(answer);
}

void ScriptedUi::SetOpenFolderResult(bool ok) {
    std::lock_guard<std::mutex> lock(mutex_);
    openFolderResult_ = ok;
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

}  // namespace orvando
