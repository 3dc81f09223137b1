/*
 * Draws a level meter from two ready-made pictures of its scale, one bright and one dim, and lays
 * out a pair of such meters under their value texts. New frames go into the model, and a repaint
 * only copies the bands that the model's rows name, so painting stays cheap however often frames
 * arrive. The pictures depend on size and range alone and are made again when either changes.
 * LevelMeterBar passes the two meter commands on to both channels.
 */
#include "ui/level_meter.h"

#include <QFont>
#include <QLabel>
#include <QPainter>
#include <algorithm>

#include "core/platform/command_ids.h"

namespace orvando {
namespace {

QColor ToQColor(LevelMeterModel::Colour colour) {
    return QColor(colour.red, colour.green, colour.blue);
}

// The scale's texts are drawn in their colour alone: blended edges on a gradient this
// narrow only blur them.
QFont ScaleFont(int points) {
    QFont font(QStringLiteral("Arial"), points);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

}  // namespace

// The label gets its text here, before any frame has arrived; after that Changed keeps it up to
// date.
LevelMeter::LevelMeter(int channel, Profile* settings, QLabel* valueText, QWidget* parent)
    : QWidget(parent), model_(channel, settings), valueText_(valueText) {
    if (valueText_) valueText_->setText(QString::fromStdString(model_.ValueText()));
}

void LevelMeter::Feed(const StereoFrame* frames, uint32_t count) {
    model_.Feed(frames, count);
    Changed();
}

void LevelMeter::Reset() {
    model_.Reset();
    Changed();
}

// The range changes the scale itself, so both pictures must be drawn again before the repaint;
// otherwise the old labels would stay.
void LevelMeter::ToggleRange() {
    model_.ToggleRange();
    DrawScales();
    update();
}

void LevelMeter::Changed() {
    if (valueText_) valueText_->setText(QString::fromStdString(model_.ValueText()));
    update();
}

void LevelMeter::resizeEvent(QResizeEvent*) {
    // The model takes the new size first, because DrawScale reads width and height from it.
    model_.Resize(width(), height());
    DrawScales();
}

void LevelMeter::DrawScales() {
    DrawScale(lit_, true);
    DrawScale(dark_, false);
}

void LevelMeter::DrawScale(QImage& image, bool lit) const {
    const int w = model_.Width();
    const int h = model_.Height();
    image = QImage(w, h, QImage::Format_RGB32);
    // A meter without width or height yields a null image, which cannot be painted on; paintEvent
    // checks for the same case.
    if (image.isNull()) return;
    QPainter painter(&image);
    for (int row = 0; row < h; ++row)
        painter.fillRect(0, row, w, 1, ToQColor(model_.RowColour(row, lit)));
    painter.setPen(ToQColor(lit ? LevelMeterModel::kLitText : LevelMeterModel::kDarkText));
    auto draw = [&](const LevelMeterModel::Label& label) {
        // The rectangle only needs to be large enough; whatever reaches past the picture is
        // clipped.
        painter.drawText(QRect(label.x, label.y, w, h), Qt::AlignLeft | Qt::AlignTop,
                         QString::fromStdString(label.text));
    };
    painter.setFont(ScaleFont(7));
    for (const LevelMeterModel::Label& label : model_.ScaleLabels())
        draw(label);
    painter.setFont(ScaleFont(15));
    draw(model_.ChannelLetter());
}

void LevelMeter::paintEvent(QPaintEvent*) {
    if (lit_.isNull()) return;
    QPainter painter(this);
    const LevelMeterModel::Rows rows = model_.BarRows();
    const int w = lit_.width();
    auto copy = [&](const QImage& from, int top, int bottom) {
        if (bottom <= top) return;
        const QRect band(0, top, w, bottom - top);
        painter.drawImage(band, from, band);
    };
    copy(dark_, 0, rows.darkEnd);
    copy(lit_, rows.litBegin, lit_.height());
    // Copied last, as the hold line may lie inside the dim band: with darkEnd 120 and holdRow 80,
    // row 80 alone is bright there. A negative row means no line.
    if (rows.holdRow >= 0) copy(lit_, rows.holdRow, rows.holdRow + 1);
}

LevelMeterBar::LevelMeterBar(Profile* settings, QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    for (int channel = 0; channel < 2; ++channel) {
        auto* text = new QLabel(this);
        text->setAlignment(Qt::AlignCenter);
        text->setFont(QFont(QStringLiteral("Arial"), 9));
        texts_[size_t(channel)] = text;
        // The label must exist before its meter, whose constructor writes to it at once.
        meters_[size_t(channel)] = new LevelMeter(channel, settings, text, this);
    }
}

bool LevelMeterBar::Run(uint32_t id) {
    // Other ids are refused with false, before either meter is touched.
    if (id != cmdid::kChangeMeterRange && id != cmdid::kResetMeters) return false;
    for (LevelMeter* meter : meters_)
        if (id == cmdid::kChangeMeterRange)
            meter->ToggleRange();
        else
            meter->Reset();
    return true;
}

void LevelMeterBar::resizeEvent(QResizeEvent*) {
    const LevelMeterPlaces places = LevelMeterPlaces::For(width(), height());
    auto place = [](QWidget* widget, const LevelMeterPlaces::Box& box) {
        // A bar too small for its parts can give negative sizes, which are cut to 0.
        widget->setGeometry(box.x, box.y, std::max(box.width, 0), std::max(box.height, 0));
    };
    for (size_t i = 0; i < 2; ++i) {
        place(texts_[i], places.texts[i]);
        place(meters_[i], places.meters[i]);
    }
}

}  // namespace orvando
