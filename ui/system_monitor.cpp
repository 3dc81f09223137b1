/*
 * Samples processor load and available memory on a timer and shows each as a bar and a text.
 * StartOrStop() is where SysMon/Use is read, so it has to be called again after the setting
 * changes. Refresh() draws on model_, which remembers the last processor counters, so an extra
 * call between ticks shortens the span the next load covers. The settings are held by reference
 * and must outlive the widget.
 */
#include "ui/system_monitor.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>

#include "core/platform/profile.h"

namespace orvando {
namespace {

constexpr int kPeriodMs = 250;

QProgressBar* MakeBar(QWidget* parent) {
    auto* bar = new QProgressBar(parent);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setFixedSize(60, 12);
    return bar;
}

}  // namespace

SystemMonitor::SystemMonitor(Profile& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->setSpacing(4);
    layout->addWidget(new QLabel(QStringLiteral("CPU"), this));
    loadBar_ = MakeBar(this);
    layout->addWidget(loadBar_);
    loadText_ = new QLabel(this);
    // Room for "100 %" and "99999.9 MB", so that the strip does not jump as numbers change.
    loadText_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("100 %")) + 4);
    layout->addWidget(loadText_);
    layout->addWidget(new QLabel(QStringLiteral("Mem"), this));
    memoryBar_ = MakeBar(this);
    layout->addWidget(memoryBar_);
    memoryText_ = new QLabel(this);
    memoryText_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("99999.9 MB")) + 4);
    layout->addWidget(memoryText_);
    timer_.setInterval(kPeriodMs);
    connect(&timer_, &QTimer::timeout, this, &SystemMonitor::Refresh);
    // This has to come last, because it may call Refresh(), which writes to the bars and labels
    // created above.
    StartOrStop();
}

SystemMonitor::~SystemMonitor() {
    timer_.stop();
}

void SystemMonitor::StartOrStop() {
    if (settings_.GetInt("SysMon", "Use", 0) != 0) {
        // Without this reading the strip would wait a whole period, 250 ms, for its first numbers.
        Refresh();
        timer_.start();
    } else {
        timer_.stop();
    }
}

void SystemMonitor::SavePosition() {
    // The widget's own pos() is relative to its parent, so the origin is mapped to get screen
    // coordinates.
    const QPoint at = mapToGlobal(QPoint(0, 0));
    settings_.WriteInt("SysMon", "top", at.y());
    settings_.WriteInt("SysMon", "left", at.x());
}

void SystemMonitor::Refresh() {
    // Without a processor reading the load part keeps what it showed.
    if (const auto load = model_.Load()) {
        loadBar_->setValue(*load);
        loadText_->setText(QString::fromStdString(SystemMonitorModel::LoadText(*load)));
    }
    if (const auto memory = model_.ReadMemory()) {
        // The bar shows the available share, so it shrinks as memory fills up.
        memoryBar_->setValue(SystemMonitorModel::MemoryPercent(*memory));
        memoryText_->setText(QString::fromStdString(SystemMonitorModel::MemoryText(*memory)));
    }
}

QString SystemMonitor::LoadText() const {
    return loadText_->text();
}
QString SystemMonitor::MemoryText() const {
    return memoryText_->text();
}

}  // namespace orvando
