#pragma once

#include <QDialog>

#include "core/platform/ui_port.h"

class QButtonGroup;

namespace orvando {

// "Setting Format": the output bits (8, 16, 24) and channels (mono, stereo) of the next
// version written, preset from a format. Set Out Format and the wave file dialog's "&Change"
// both use it.
class FormatDialog : public QDialog {
    Q_OBJECT
  public:
    explicit FormatDialog(UiPort::Format current, QWidget* parent = nullptr);

    // The format the radio buttons show.
    UiPort::Format Chosen() const;

  private:
    QButtonGroup* bits_;
    QButtonGroup* channels_;
};

}  // namespace orvando
