#pragma once

#include <QTimer>
#include <QWidget>

#include "ui/system_monitor_model.h"

class QLabel;
class QProgressBar;

namespace orvando {

class Profile;

// The one-line strip of the main window's tool bar area that shows the processor load and
// the free physical memory, each as a bar and a number, four times a second while it is on
// (setting SysMon/Use). It matters while recording: a busy processor or little memory
// causes drop-outs.
class SystemMonitor : public QWidget {
    Q_OBJECT
  public:
    SystemMonitor(Profile& settings, QWidget* parent = nullptr);
    ~SystemMonitor() override;

    // Runs the timer when SysMon/Use is set, stops it otherwise.
    void StartOrStop();
    bool IsRunning() const { return timer_.isActive(); }
    // Writes the strip's screen position to SysMon/top and left (the main window closes).
    void SavePosition();
    // One reading, as every tick takes it.
    void Refresh();

    QProgressBar* LoadBar() const { return loadBar_; }
    QProgressBar* MemoryBar() const { return memoryBar_; }
    QString LoadText() const;
    QString MemoryText() const;

  private:
    Profile& settings_;
    SystemMonitorModel model_;
    QTimer timer_;
    QProgressBar* loadBar_;
    QLabel* loadText_;
    QProgressBar* memoryBar_;
    QLabel* memoryText_;
};

}  // namespace orvando
