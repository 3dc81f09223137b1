#pragma once

#include <QWidget>

#include "view/play_bar_model.h"

namespace orvando {

// The play bar's position and volume slider: a track from green (minimum) to red (maximum)
// with a raised 12-pixel thumb, dragged as BarSliderModel says. It reports every step of a
// drag as a thumb-position scroll and the release as an end scroll; the keys (arrows, Page Up
// and Page Down, Home, End) move it too, each press a thumb-position scroll and the key's
// release an end scroll. User-interface thread.
class BarSlider : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kPageStep = 10;

    explicit BarSlider(QWidget* parent = nullptr);

    void SetValue(double value);
    double GetValue() const { return model_.GetValue(); }
    bool Dragging() const { return model_.Dragging(); }
    const BarSliderModel& Model() const { return model_; }

    QSize sizeHint() const override { return QSize(130, 20); }
    QSize minimumSizeHint() const override { return QSize(40, 16); }

  signals:
    // BarSliderModel::kThumbPosition or kEndScroll.
    void Scrolled(int code);

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    // The value a key moves the slider to; nothing for a key that is not the slider's.
    bool KeyTarget(int key, double* value) const;

    BarSliderModel model_;
};

}  // namespace orvando
