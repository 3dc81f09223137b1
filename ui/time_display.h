#pragma once

#include <QFont>
#include <QString>
#include <QWidget>
#include <cstdint>

namespace orvando {

// One of the play bar's green time displays: a position shown as "00:01:05.250" over a
// light shadow of itself. Its font is Arial (or the sans font the system has in its place),
// as large as the display's width gives by its formula and never larger than fits.
// User-interface thread.
class TimeDisplay : public QWidget {
    Q_OBJECT
  public:
    // The display's colours: the top and left edges, the face, the text and its shadow.
    static const QColor kEdge;
    static const QColor kFace;
    static const QColor kText;
    static const QColor kShadow;

    explicit TimeDisplay(QWidget* parent = nullptr);

    // Shows `frames` at `rate` as hours, minutes, seconds and milliseconds.
    void SetTime(uint32_t frames, uint32_t rate);
    uint32_t Value() const { return value_; }
    QString Text() const { return text_; }
    // Empties the text (the value stays).
    void ClearText();

    QSize sizeHint() const override { return QSize(90, 22); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Chooses the fonts for the size the display has now.
    virtual void FitFonts();
    // What goes over the face; the edges and face are drawn already.
    virtual void DrawContents(QPainter& painter);

    // The sans font at the size a numerator and the width give, made smaller until `sample`
    // fits `room` (in pixels).
    QFont FittedFont(int numerator, const QString& sample, const QSize& room) const;
    void DrawShadowed(QPainter& painter, const QFont& font, QPoint at, const QString& text);

    QFont font_;

  private:
    uint32_t value_ = 0;
    QString text_;
};

// The play bar's large display: the play position, the state of the player as an icon in
// its bottom right corner, and a second line (the dragged mark's position).
class PlayStateIndicator : public TimeDisplay {
    Q_OBJECT
  public:
    explicit PlayStateIndicator(QWidget* parent = nullptr);

    // The player's state (WavePlayer::State): 0 playing, 1 stopped, 3 loop playing, 255 no
    // file, which shows no icon.
    void SetState(int state);
    int State() const { return state_; }
    void SetSecondLine(const QString& text);
    void ClearSecondLine() { SetSecondLine(QString()); }
    QString SecondLine() const { return secondLine_; }

    QSize sizeHint() const override { return QSize(164, 56); }

  protected:
    void FitFonts() override;
    void DrawContents(QPainter& painter) override;

  private:
    int state_ = 255;
    QString secondLine_;
    QFont secondFont_;
};

}  // namespace orvando
