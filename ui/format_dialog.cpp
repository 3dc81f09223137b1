#include "ui/format_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/wave_file_dialog.h"

namespace orvando {

namespace {

// What a title bar takes beside its title: the icon, three buttons and their spacing, with
// some to spare. A narrower window has its title cut short.
constexpr int kTitleBarRoom = 160;

// A frame of radio buttons whose ids are their indexes.
QButtonGroup* AddRadioGroup(QWidget* owner, QHBoxLayout* row, const QStringList& texts,
                            int checked) {
    auto* frame = new QGroupBox(owner);
    auto* column = new QVBoxLayout(frame);
    auto* group = new QButtonGroup(owner);
    for (int i = 0; i < texts.size(); ++i) {
        auto* radio = new QRadioButton(texts[i], frame);
        group->addButton(radio, i);
        column->addWidget(radio);
    }
    group->button(checked)->setChecked(true);
    row->addWidget(frame);
    return group;
}

}  // namespace

FormatDialog::FormatDialog(UiPort::Format current, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Setting Format"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);

    // 32-bit samples are written as 24; anything else unknown starts at 16 bits.
    const uint32_t bits = DialogBits(current.bits);
    const int bitsIndex = bits == 8 || bits == 16 || bits == 24 ? int(bits / 8 - 1) : 1;
    const int channelsIndex = current.channels == 2 ? 1 : 0;
    bits_ = AddRadioGroup(
        this, row, {QStringLiteral("&8Bit"), QStringLiteral("&16Bit"), QStringLiteral("&24Bit")},
        bitsIndex);
    channels_ = AddRadioGroup(this, row, {QStringLiteral("&Mono"), QStringLiteral("Stereo")},
                              channelsIndex);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Title bars draw their text in bold.
    QFont title = font();
    title.setBold(true);
    setMinimumWidth(QFontMetrics(title).horizontalAdvance(windowTitle()) + kTitleBarRoom);
}

UiPort::Format FormatDialog::Chosen() const {
    return {uint32_t(bits_->checkedId()) * 8 + 8, uint32_t(channels_->checkedId()) + 1};
}

}  // namespace orvando
