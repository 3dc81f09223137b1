#include "ui/qt_ui_port.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QThread>
#include <QUrl>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "ui/effect_dialog.h"
#include "ui/format_dialog.h"
#include "ui/port_dialogs.h"
#include "ui/progress_window.h"
#include "ui/qt_poster.h"
#include "ui/wave_file_dialog_widget.h"

namespace orvando {

namespace {

const QString kTitle = QStringLiteral("Orvando");

QMessageBox::Icon BoxIcon(UiPort::Icon icon) {
    switch (icon) {
        case UiPort::Icon::Information:
            return QMessageBox::Information;
        case UiPort::Icon::Warning:
            return QMessageBox::Warning;
        case UiPort::Icon::Stop:
            return QMessageBox::Critical;
    }
    return QMessageBox::NoIcon;
}

// How long a worker waits for the user-interface thread to take up its message before it
// concludes that that thread is itself waiting for the worker (joining it, or polling a flag
// the worker has yet to set).
constexpr std::chrono::seconds kPickUpLimit{2};

// Runs `work` on the user-interface thread; there already, at once. From another thread it
// waits until the work is done, unless the user-interface thread does not take it up in
// time: then this thread goes on, and the work runs later when `runWhenLate` says so.
// `work` owns everything it uses.
void OnUiThread(std::function<void()> work, bool runWhenLate) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        work();
        return;
    }
    struct Handover {
        std::mutex mutex;
        std::condition_variable changed;
        bool started = false;
        bool done = false;
        bool late = false;
    };
    auto handover = std::make_shared<Handover>();
    QMetaObject::invokeMethod(
        app,
        [handover, work = std::move(work), runWhenLate] {
            {
                std::lock_guard<std::mutex> lock(handover->mutex);
                if (handover->late && !runWhenLate) return;
                handover->started = true;
            }
            handover->changed.notify_all();
            work();
            {
                std::lock_guard<std::mutex> lock(handover->mutex);
                handover->done = true;
            }
            handover->changed.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lock(handover->mutex);
    if (!handover->changed.wait_for(lock, kPickUpLimit, [&] { return handover->started; })) {
        handover->late = true;
        return;
    }
    handover->changed.wait(lock, [&] { return handover->done; });
}

// A question box with `buttons`, Escape answering `escape`; the button pressed.
QMessageBox::StandardButton Ask(QWidget* parent, const std::string& text,
                                QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton,
                                QMessageBox::StandardButton escape) {
    QMessageBox box(QMessageBox::Question, kTitle, QString::fromStdString(text), buttons, parent);
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escape);
    box.exec();
    auto* clicked = box.clickedButton();
    return clicked ? box.standardButton(clicked) : escape;
}

}  // namespace

QtUiPort::QtUiPort(QtPoster& poster, QWidget* parent) : poster_(poster), parent_(parent) {}

QtUiPort::~QtUiPort() = default;

QWidget* QtUiPort::DialogParent() const {
    // Over whatever modal window is up (the progress window during a job), so that it is
    // neither hidden behind it nor blocked by it.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    return parent_;
}

void QtUiPort::ShowMessage(const std::string& text, Icon icon) {
    // A message that comes late is still shown: it may be the only word of a failure.
    OnUiThread(
        [this, text, icon] {
            QMessageBox box(BoxIcon(icon), kTitle, QString::fromStdString(text), QMessageBox::Ok,
                            DialogParent());
            box.exec();
        },
        true);
}

UiPort::Answer QtUiPort::AskYesNoCancel(const std::string& text) {
    // A question that cannot be asked in time is answered Cancel, which changes nothing.
    auto button = std::make_shared<QMessageBox::StandardButton>(QMessageBox::Cancel);
    OnUiThread(
        [this, text, button] {
            *button =
                Ask(DialogParent(), text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                    QMessageBox::Yes, QMessageBox::Cancel);
        },
        false);
    if (*button == QMessageBox::Yes) return Answer::Yes;
    if (*button == QMessageBox::No) return Answer::No;
    return Answer::Cancel;
}

bool QtUiPort::AskOkCancel(const std::string& text) {
    auto button = std::make_shared<QMessageBox::StandardButton>(QMessageBox::Cancel);
    OnUiThread(
        [this, text, button] {
            *button = Ask(DialogParent(), text, QMessageBox::Ok | QMessageBox::Cancel,
                          QMessageBox::Ok, QMessageBox::Cancel);
        },
        false);
    return *button == QMessageBox::Ok;
}

bool QtUiPort::OpenFolder(const std::string& path) {
    const QString folder = QString::fromStdString(path);
    if (!QFileInfo(folder).isDir()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

std::optional<FileDialogResult> QtUiPort::AskFile(const FileDialogRequest& request) {
    CWaveFileDialog dialog(request, DialogParent());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Result();
}

std::optional<UiPort::Format> QtUiPort::AskFormat(Format current) {
    FormatDialog dialog(current, DialogParent());
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Chosen();
}

std::optional<int> QtUiPort::AskChoice(const ChoiceRequest& request) {
    ChoiceDialog dialog(request, DialogParent());
    if (dialog.exec() != QDialog::Accepted || dialog.Chosen() < 0) return std::nullopt;
    return dialog.Chosen();
}

bool QtUiPort::RunEffectDialog(EffectDialogRequest& request) {
    // The window edits the model; the document reads the knobs and the selection-only choice
    // from it, so the request's values are left as they were. The document always hands a
    // model over: a request without one has nothing to show, and is a Cancel.
    if (!request.model) return false;
    return orvando::RunEffectDialog(DialogParent(), poster_, *request.model);
}

bool QtUiPort::RunPluginDialog(PluginDialog& description) {
    PluginDialogWindow dialog(description, DialogParent());
    if (dialog.exec() != QDialog::Accepted) return false;
    dialog.TakeInto(description);
    return true;
}

void QtUiPort::RunProgress(JobProgress& dialog) {
    ProgressWindow window(dialog, poster_, DialogParent());
    progress_ = &window;
    window.exec();
    progress_ = nullptr;
}

bool QtUiPort::RunRecording(const RecordingRequest& request) {
    if (!request.input || !request.output || !request.writer) return false;
    RecordingWindow window(request, poster_, recordingParts_, DialogParent());
    if (!window.Open()) return false;
    window.exec();
    return window.Recorded();
}

void QtUiPort::ShowProgress(double percent) {
    if (progress_) progress_->ShowProgress(percent);
}

}  // namespace orvando
