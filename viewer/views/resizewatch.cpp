/*
 * Runs a callback on every resize of a widget through an event filter owned by that widget, so
 * filter and callback live as long as it does; every event still goes on unfiltered.
 */
#include "resizewatch.h"

#include <QEvent>
#include <QWidget>

namespace {

class ResizeWatcher : public QObject
{
public:
    ResizeWatcher(QWidget *widget, std::function<void()> callback)
        : QObject(widget), m_callback(std::move(callback))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            m_callback();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_callback;
};

}

void watchResize(QWidget *widget, std::function<void()> callback)
{
    new ResizeWatcher(widget, std::move(callback));
}
