#pragma once

#include <QWidget>

namespace orvando {

// The narrow bar at the left of the view that labels its amplitude grid in dB: a red-to-black
// ground, the channel letter ("C", or "L" and "R") and the level of each grid line, one band
// for a mono wave, two for a stereo one. Without a wave it is a plain strip.
class AmplitudeScaleBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 40;
    static inline const QColor kBackground{236, 236, 232};
    static inline const QColor kMonoLetter{250, 0, 0};
    static inline const QColor kLeftLetter{0, 0, 0};
    static inline const QColor kRightLetter{220, 0, 0};
    static inline const QColor kLabel{250, 250, 250};

    explicit AmplitudeScaleBar(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(kWidth, 200); }
    QSize minimumSizeHint() const override { return QSize(kWidth, 40); }

    // Nothing is labelled until a wave's format is known (0 channels).
    void SetChannels(int channels);
    int Channels() const { return channels_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    int channels_ = 0;
};

}  // namespace orvando
