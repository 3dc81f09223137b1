#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace orvando {

// Everything below the user interface talks to the user through this port. The editor
// implements it with Qt dialogs, tests and the batch program with scripted answers. It may
// be called from a worker thread; an implementation that needs its own thread marshals the
// call there and waits for the answer.
class UiPort {
public:
    enum class Icon { Information, Warning, Stop };
    enum class Answer { Yes, No, Cancel };

    virtual ~UiPort() = default;

    // A message box with an OK button, titled with the application name.
    virtual void ShowMessage(const std::string& text, Icon icon) = 0;
    // A question with Yes, No and Cancel.
    virtual Answer AskYesNoCancel(const std::string& text) = 0;
    // Shows a folder in the desktop's file browser; false when that could not be started.
    virtual bool OpenFolder(const std::string& path) = 0;
};

// Answers from a script and records what was said. Thread safe.
class ScriptedUi : public UiPort {
public:
    struct Message {
        std::string text;
        Icon icon;
    };

    void ShowMessage(const std::string& text, Icon icon) override;
    // Takes the next scripted answer; Cancel when the script has run out.
    Answer AskYesNoCancel(const std::string& text) override;
    bool OpenFolder(const std::string& path) override;

    void QueueAnswer(Answer answer);
    void SetOpenFolderResult(bool ok);

    std::vector<Message> Messages() const;
    std::vector<std::string> Questions() const;
    std::vector<std::string> OpenedFolders() const;

private:
    mutable std::mutex mutex_;
    std::deque<Answer> answers_;
    bool openFolderResult_ = true;
    std::vector<Message> messages_;
    std::vector<std::string> questions_;
    std::vector<std::string> openedFolders_;
};

}  // namespace orvando
