#pragma once

#include <QWidget>

namespace orvando {

// The bar of the two level meters above the view. The meters themselves are drawn by the
// level meter widget; until then the bar only keeps its place.
class LevelMeterBar : public QWidget {
    Q_OBJECT
  public:
    explicit LevelMeterBar(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(400, 24); }

  protected:
    void paintEvent(QPaintEvent* event) override;
};

// The narrow bar at the left of the view that labels its amplitude grid. It knows whether
// the wave is mono or stereo and marks the centre line of each channel.
class AmplitudeScaleBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 40;
    static inline const QColor kBackground{236, 236, 232};
    static inline const QColor kCentreLine{0, 120, 200};

    explicit AmplitudeScaleBar(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(kWidth, 200); }
    QSize minimumSizeHint() const override { return QSize(kWidth, 40); }

    // Nothing is marked until a wave's format is known.
    void SetChannels(int channels);
    int Channels() const { return channels_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int channels_ = 0;
};

}  // namespace orvando

namespace orvando {

// The place of the waveform view in the middle of the main window; until the view is
// there it shows its background and says when it is painted.
class EmptyViewArea : public QWidget {
    Q_OBJECT
  public:
    static inline const QColor kBackground{16, 24, 36};

    explicit EmptyViewArea(QWidget* parent = nullptr);
    bool WasPainted() const { return painted_; }

  signals:
    void Painted();

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    bool painted_ = false;
};

}  // namespace orvando
