#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace orvando {

class JobProgress;
class QtPoster;

// The "Effecting Now !" window of a job: no title bar, the remaining time, and Cancel. While
// shown it receives the progress dialog's posts, so that the worker's cmd::kCloseProgress closes
// it. Cancel (the button, Escape or a close request) asks the job to stop; the window stays until
// the worker closes it.
class ProgressWindow : public QDialog {
    Q_OBJECT
  public:
    ProgressWindow(JobProgress& dialog, QtPoster& poster, QWidget* parent = nullptr);
    ~ProgressWindow() override;

    // The remaining-time text for a progress report, when the dialog can estimate one.
    void ShowProgress(double percent);

    QPushButton* CancelButton() const { return cancel_; }
    QLabel* RemainingText() const { return remaining_; }

  protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Escape and close requests: the job's Cancel, not a close.
    void reject() override;

  private:
    void Cancel();
    void Close();
    void Unregister();

    JobProgress& dialog_;
    QtPoster& poster_;
    QLabel* remaining_;
    QPushButton* cancel_;
    bool registered_ = false;
    bool opened_ = false;
};

}  // namespace orvando
