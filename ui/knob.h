#pragma once

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class QLineEdit;

namespace orvando {

class KnobValue;

// The rotary control of one effect parameter in the effect dialog: turned by dragging the
// dial, by clicks beside it and by typing a value under it (double click), with the value
// printed below the dial. Position, range and text are the KnobValue's; the knob does not own
// it (the dialog's model does) and only paints it and forwards the user's input to it.
// User-interface thread only.
class Knob : public QWidget {
    Q_OBJECT
  public:
    // The control's own coordinates, in logical pixels.
    static constexpr int kWidth = 50;
    static constexpr int kHeight = 73;
    static constexpr QPointF kCentre{25.5, 25.5};
    static constexpr double kDialRadius = 20.0;
    // From the centre to the middle of the indicator dot, which is kDotSize across.
    static constexpr double kDotDistance = 11.75;
    static constexpr double kDotSize = 10.0;
    static constexpr QRectF kTextRect{2.0, 53.0, 45.0, 17.0};
    static constexpr QRgb kTextColor = 0xff00009b;
    static constexpr QRgb kIndicatorColor = 0xffdc4614;
    // A click beside the dial turns the knob by this much: left button to the left.
    static constexpr double kClickStep = 0.025;

    explicit Knob(KnobValue& value, QWidget* parent = nullptr);
    ~Knob() override;

    KnobValue& Model() const { return value_; }

    // Turns by `step` radians (within the turn), repaints and emits Changed: the dialog's
    // wheel and keys use it.
    void Turn(double step);
    // Repaints after the value was changed elsewhere (a preset load); emits nothing.
    void Refresh();

    // The value entry field while it is open, else null.
    QLineEdit* Entry() const { return entry_; }

  signals:
    // The user changed the knob's position.
    void Changed();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void AngleFrom(QPointF point);
    void OpenEntry();
    // Takes the typed number over (commit) or drops it, and closes the field.
    void CloseEntry(bool commit);

    KnobValue& value_;
    bool dragging_ = false;
    // The open entry field; cleared before the field closes, so that Enter and the focus
    // loss that closing causes do not both commit it.
    QLineEdit* entry_ = nullptr;
};

}  // namespace orvando
