#pragma once

#include <QAbstractButton>
#include <array>

#include "ui/skin_bitmap.h"
#include "view/rec_skin.h"

namespace orvando {

// A button drawn from a skin's bitmaps: normal, pressed, disabled and on (each may be
// missing). It takes the size of its normal bitmap and shows what ShownImage chooses.
class SkinButton : public QAbstractButton {
    Q_OBJECT
  public:
    explicit SkinButton(QWidget* parent = nullptr);

    // The images of `button` in `skin`; those the skin lacks stay empty.
    void LoadImages(const RecSkin& skin, RecSkin::Button button);
    // Switched on (the monitor button while monitoring).
    void SetOn(bool on);
    bool IsOn() const { return on_; }
    // The image shown now (RecSkin::kImages when there is none).
    RecSkin::Image Shown() const;

    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    std::array<SkinBitmap, RecSkin::kImages> images_;
    bool on_ = false;
};

}  // namespace orvando
