#pragma once

#include <QDialog>

#include "core/platform/folders.h"
#include "core/platform/profile.h"

class QTabWidget;

namespace orvando {

class GeneralCustomizePage;
class ViewCustomizePage;

// "カスタマイズ": the pages 全般 (visual window, toolbar) and 表示 (view colours, background
// picture, customize sets). It opens on the page it was closed on; OK writes every page's
// settings, Cancel none of them.
class CustomizeSheet : public QDialog {
    Q_OBJECT
  public:
    CustomizeSheet(Profile& settings, const Folders& folders, QWidget* parent = nullptr);

    void done(int result) override;

  private:
    Profile& settings_;
    QTabWidget* pages_;
    GeneralCustomizePage* general_;
    ViewCustomizePage* view_;
};

// Runs the sheet modally; true when it was closed with OK (the view should then reread its
// drawing settings).
bool RunCustomizeSheet(QWidget* parent, Profile& settings, const Folders& folders);

}  // namespace orvando
