#pragma once

#include <QImage>
#include <QWidget>
#include <array>

#include "app/command_router.h"
#include "view/level_meter_feed.h"
#include "view/level_meter_model.h"

class QLabel;

namespace orvando {

class Profile;

// One vertical level meter: the scale drawn bright below the level and dim above it, with
// the hold line bright, as LevelMeterModel says; the value text above it shows the highest
// level. The bright and the dim picture of the scale are made again on resize and on a
// change of range. User-interface thread.
class LevelMeter : public QWidget, public LevelMeterFeed {
    Q_OBJECT
  public:
    // `valueText` (not owned, may be null) is the label that shows the value text.
    LevelMeter(int channel, Profile* settings, QLabel* valueText, QWidget* parent = nullptr);

    void Feed(const StereoFrame* frames, uint32_t count) override;
    void Reset();
    void ToggleRange();

    const LevelMeterModel& Model() const { return model_; }
    const QImage& LitImage() const { return lit_; }
    const QImage& DarkImage() const { return dark_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void DrawScales();
    void DrawScale(QImage& image, bool lit) const;
    void Changed();

    LevelMeterModel model_;
    QLabel* valueText_;
    QImage lit_;
    QImage dark_;
};

// The bar of the two level meters at the right of the view, each under its value text. It
// carries out the meters' commands: Change Range and Reset act on both.
class LevelMeterBar : public QWidget, public CommandTarget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 65;

    explicit LevelMeterBar(Profile* settings, QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(kWidth, 300); }
    QSize minimumSizeHint() const override { return QSize(kWidth, 80); }

    // 0 the left meter, 1 the right one.
    LevelMeter* Meter(int channel) const { return meters_[size_t(channel)]; }
    QLabel* ValueText(int channel) const { return texts_[size_t(channel)]; }

    bool Run(uint32_t id) override;

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    std::array<QLabel*, 2> texts_{};
    std::array<LevelMeter*, 2> meters_{};
};

}  // namespace orvando
