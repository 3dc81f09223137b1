#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

namespace orvando {

class Profile;

// The program's name, "ver." with its version, and the credits, one line each: the splash
// window and the about box show them.
QStringList ProgramCredits();

// The small borderless window shown at start-up with the program's picture, name, version
// and credits. It closes itself after two seconds, or at once when clicked, and deletes
// itself when closed.
class SplashWindow : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kShowMs = 2000;
    // The picture, from the program folder; without it the window shows only its texts.
    static constexpr const char* kPictureFile = "ovtitle.bmp";

    // Placed 100 right of and 180 below where the main window's placement says it starts.
    SplashWindow(const std::string& programFolder, const Profile& settings);

    bool HasPicture() const { return !picture_.isNull(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    QImage picture_;
    QTimer timer_;
};

}  // namespace orvando
