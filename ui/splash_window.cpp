/*
 * Shows a frameless start-up window that paints its picture and credits, then takes itself away.
 * The constructor loads the picture, places the window and starts a one-shot timer. The timer and
 * a mouse press both end in close(), after which WA_DeleteOnClose destroys the object, so it has
 * to be created with new. paintEvent() takes its texts from ProgramCredits(), whose first entry is
 * drawn as the title.
 */
#include "ui/splash_window.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>

#include "core/platform/profile.h"

namespace orvando {
namespace {

constexpr int kWidth = 380;
constexpr int kHeight = 116;

QString VersionText() {
    const QString version = QCoreApplication::applicationVersion();
    return QStringLiteral("ver. ") + (version.isEmpty() ? QStringLiteral("0.1") : version);
}

}  // namespace

SplashWindow::SplashWindow(const std::string& programFolder, const Profile& settings)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(kWidth, kHeight);
    picture_.load(QString::fromStdString(programFolder + kPictureFile));
    // With no stored position both coordinates fall back to 100, which puts the window at (200,
    // 280).
    move(settings.GetInt("WindowPosition", "left", 100) + 100,
         settings.GetInt("WindowPosition", "top", 100) + 180);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        picture_ = QImage();
        close();
    });
    timer_.start(kShowMs);
}

QStringList ProgramCredits() {
    return {QStringLiteral("Orvando"), VersionText(),
            QStringLiteral("A wave editor that never holds the wave in memory."),
            QStringLiteral("Effects, analysis and MP3 through plug-ins."),
            QStringLiteral("Written in C++20 with Qt for Linux.")};
}

void SplashWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor(250, 250, 246));
    painter.setPen(QColor(120, 120, 120));
    // A one-pixel outline reaches one pixel past the rectangle's size, so without the adjustment
    // the right and bottom edges would be cut off.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    int left = 12;
    if (!picture_.isNull()) {
        painter.drawImage(QPoint(0, 0), picture_);
        left = picture_.width() + 12;
    }
    const QStringList lines = ProgramCredits();
    QFont title = font();
    title.setPointSizeF(title.pointSizeF() * 1.6);
    title.setBold(true);
    painter.setPen(QColor(20, 30, 50));
    painter.setFont(title);
    painter.drawText(QPoint(left, 30), lines[0]);
    painter.setFont(font());
    const int step = fontMetrics().height();
    // The y value is a text baseline: with a step of 16 the credits stand at 54, 70, 86 and 102.
    for (int i = 1; i < lines.size(); ++i)
        painter.drawText(QPoint(left, 30 + step / 2 + i * step), lines[i]);
}

void SplashWindow::mousePressEvent(QMouseEvent* event) {
    event->accept();
    close();
}

}  // namespace orvando
