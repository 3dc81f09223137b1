#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace orvando::bench {

// Installed as the application's event filter: notes the first paint inside a window of
// type Window (a dialog whose opening is timed).
template <class Window>
class FirstPaint : public QObject {
  public:
    Window* window = nullptr;
    bool painted = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted)
            if (auto* widget = qobject_cast<QWidget*>(watched))
                if (auto* shown = qobject_cast<Window*>(widget->window())) {
                    window = shown;
                    painted = true;
                }
        return false;
    }
};

}  // namespace orvando::bench
