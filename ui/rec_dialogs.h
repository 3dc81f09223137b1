#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "core/platform/profile.h"

class QCheckBox;
class QComboBox;
class QListWidget;

namespace orvando {

// "Rec Option": the timer that ends a recording by itself (section Rec: UseTimer, and the
// texts TimerHour, TimerMinit, TimerSec, which the recorder reads at every start of a
// recording). The three combo boxes take typed values too. OK writes, Cancel does not.
class RecOptionDialog : public QDialog {
    Q_OBJECT
  public:
    explicit RecOptionDialog(Profile& settings, QWidget* parent = nullptr);
    void accept() override;

    QCheckBox* UseTimer() const { return useTimer_; }
    QComboBox* Hours() const { return hours_; }
    QComboBox* Minutes() const { return minutes_; }
    QComboBox* Seconds() const { return seconds_; }

  private:
    Profile& settings_;
    QCheckBox* useTimer_;
    QComboBox* hours_;
    QComboBox* minutes_;
    QComboBox* seconds_;
};

// "スキンブラウザー": every skin of the recording window; OK gives the chosen name.
class SkinBrowser : public QDialog {
    Q_OBJECT
  public:
    SkinBrowser(const std::vector<std::string>& names, const std::string& current,
                QWidget* parent = nullptr);
    // The chosen skin; empty when none is.
    std::string Chosen() const;
    QListWidget* List() const { return list_; }

  private:
    QListWidget* list_;
};

}  // namespace orvando
