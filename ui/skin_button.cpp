/*
 * Loads the bitmaps of one skin button and paints the one that fits its present state. LoadImages
 * fills the images and fixes the widget's size from them. paintEvent asks Shown, which weighs the
 * loaded images against the pressed, disabled and on states.
 */
#include "ui/skin_button.h"

#include <QPainter>

namespace orvando {

SkinButton::SkinButton(QWidget* parent) : QAbstractButton(parent) {
    // The window's keys (Space records) are not taken by whichever button was pressed last.
    setFocusPolicy(Qt::NoFocus);
}

void SkinButton::LoadImages(const RecSkin& skin, RecSkin::Button button) {
    for (int i = 0; i < RecSkin::kImages; ++i) {
        const std::string path = skin.ImagePath(button, RecSkin::Image(i));
        if (path.empty())
            images_[size_t(i)].Unload();
        else
            images_[size_t(i)].Load(path);
    }
    // Without a normal image this is 0 × 0, even when other images did load.
    setFixedSize(sizeHint());
    update();
}

void SkinButton::SetOn(bool on) {
    if (on_ == on) return;
    on_ = on;
    update();
}

RecSkin::Image SkinButton::Shown() const {
    std::array<bool, RecSkin::kImages> loaded{};
    for (size_t i = 0; i < loaded.size(); ++i)
        loaded[i] = images_[i].IsLoaded();
    return ShownImage(loaded, isDown(), !isEnabled(), on_);
}

QSize SkinButton::sizeHint() const {
    const SkinBitmap& normal = images_[RecSkin::kNormal];
    return normal.IsLoaded() ? QSize(normal.Width(), normal.Height()) : QSize(0, 0);
}

void SkinButton::paintEvent(QPaintEvent*) {
    const RecSkin::Image shown = Shown();
    // kImages is one past the last index, so it must not reach images_.
    if (shown == RecSkin::kImages) return;
    QPainter painter(this);
    images_[shown].Draw(painter, 0, 0);
}

}  // namespace orvando
