#include "ui/progress_window.h"

#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/platform/job_progress.h"
#include "ui/qt_poster.h"

namespace orvando {

ProgressWindow::ProgressWindow(JobProgress& dialog, QtPoster& poster, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), dialog_(dialog), poster_(poster) {
    setWindowTitle(QStringLiteral("Effecting Now !"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QFrame(this);
    frame->setFrameStyle(QFrame::Box | QFrame::Sunken);
    outer->addWidget(frame);

    auto* layout = new QVBoxLayout(frame);
    auto* title = new QLabel(QStringLiteral("Effecting Now !"), frame);
    title->setAlignment(Qt::AlignCenter);
    remaining_ = new QLabel(frame);
    remaining_->setObjectName(QStringLiteral("remainingText"));
    remaining_->setAlignment(Qt::AlignCenter);
    cancel_ = new QPushButton(QStringLiteral("Cancel"), frame);
    // Return must not press Cancel: only a deliberate click or Escape cancels.
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, &ProgressWindow::Cancel);
    layout->addWidget(title);
    layout->addWidget(remaining_);
    layout->addWidget(cancel_, 0, Qt::AlignHCenter);

    // 73 x 58 dialog units in the window's font.
    const QFontMetrics metrics(font());
    setMinimumSize(73 * metrics.averageCharWidth() / 4, 58 * metrics.height() / 8);
}

ProgressWindow::~ProgressWindow() {
    Unregister();
    // Gone without the worker's close: the dialog must not stay up for the next job.
    if (opened_ && dialog_.IsUp()) dialog_.Closed();
}

void ProgressWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (opened_) return;
    opened_ = true;
    // Registered before the dialog is up: the worker posts its close as soon as it is.
    poster_.Register(Target::JobProgress, this);
    registered_ = true;
    cancel_->setEnabled(dialog_.CancelAllowed());
    dialog_.Opened();
}

bool ProgressWindow::event(QEvent* event) {
    if (event->type() == PostedCommandEvent::EventType()) {
        if (static_cast<PostedCommandEvent*>(event)->id == cmd::kCloseProgress) Close();
        return true;
    }
    return QDialog::event(event);
}

void ProgressWindow::ShowProgress(double percent) {
    if (const auto text = dialog_.ShowProgress(percent))
        remaining_->setText(QString::fromStdString(*text));
}

void ProgressWindow::reject() {
    Cancel();
}

void ProgressWindow::Cancel() {
    // A job that may not be cancelled ignores Escape as well as the greyed button.
    if (cancel_->isEnabled()) dialog_.Cancel();
}

void ProgressWindow::Close() {
    if (!opened_ || !dialog_.IsUp()) return;
    Unregister();
    dialog_.Closed();
    done(QDialog::Accepted);
}

void ProgressWindow::Unregister() {
    if (!registered_) return;
    poster_.Register(Target::JobProgress, nullptr);
    registered_ = false;
}

}  // namespace orvando
