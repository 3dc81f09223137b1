#pragma once

// Driving modal Qt dialogs from a test: a watcher hands the dialog to the test's code from
// inside the dialog's own exec(), and posts to a window are recorded.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <functional>
#include <vector>

#include "ui/qt_poster.h"

namespace orvando::test {

// Waits for the next modal widget of type T and calls `action` with it once, from the event
// loop that runs it. Stops watching when it goes out of scope, so it is declared before the
// call that opens the dialog.
template <class T>
class WhenModal {
  public:
    explicit WhenModal(std::function<void(T*)> action) : action_(std::move(action)) {
        timer_.setInterval(2);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* widget = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!widget || !widget->isVisible()) return;
            timer_.stop();
            ++fired_;
            action_(widget);
        });
        timer_.start();
    }
    WhenModal(const WhenModal&) = delete;
    WhenModal& operator=(const WhenModal&) = delete;

    bool Fired() const { return fired_ > 0; }

  private:
    std::function<void(T*)> action_;
    QTimer timer_;
    int fired_ = 0;
};

// Delivers events until `done` holds; false if it never did (after about a minute).
inline bool PumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 60000 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::msleep(1);
    }
    return done();
}

// A window that only records the commands posted to it.
class PostRecorder : public QObject {
  public:
    std::vector<uint32_t> ids;

    bool event(QEvent* event) override {
        if (event->type() != PostedCommandEvent::EventType()) return QObject::event(event);
        ids.push_back(static_cast<PostedCommandEvent*>(event)->id);
        return true;
    }
    size_t Count(uint32_t id) const {
        size_t n = 0;
        for (uint32_t each : ids)
            n += each == id;
        return n;
    }
};

// Counts the times a widget of type T is shown.
template <class T>
class ShowCounter : public QObject {
  public:
    ShowCounter() { qApp->installEventFilter(this); }
    ~ShowCounter() override { qApp->removeEventFilter(this); }
    int count = 0;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<T*>(watched)) ++count;
        return false;
    }
};

// A mouse click where the user would click: on the indicator of a radio button or check
// box, in the middle of any other button.
inline void Press(QAbstractButton* button) {
    ASSERT_NE(button, nullptr);
    const bool indicator = qobject_cast<QRadioButton*>(button) || qobject_cast<QCheckBox*>(button);
    const int h = button->height();
    QTest::mouseClick(button, Qt::LeftButton, {},
                      indicator ? QPoint(h / 2, h / 2) : button->rect().center());
}

// The button of `root` showing `text` (with its "&"), or null.
template <class B = QAbstractButton>
B* ButtonNamed(QWidget* root, const QString& text) {
    for (B* button : root->findChildren<B*>())
        if (button->text() == text) return button;
    return nullptr;
}

// The standard button of a dialog's button box.
inline QPushButton* DialogButton(QWidget* dialog, QDialogButtonBox::StandardButton which) {
    for (auto* box : dialog->findChildren<QDialogButtonBox*>())
        if (QPushButton* button = box->button(which)) return button;
    return nullptr;
}

}  // namespace orvando::test
