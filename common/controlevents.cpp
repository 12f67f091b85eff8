#include "common/controlevents.h"

#include "common/eventguard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QObject>
#include <QWidget>

namespace common {

namespace {

// Shows every event of one control to `watch` before the control handles it; the event then
// goes on as usual. It lives as long as the control.
class EventWatch : public QObject {
public:
    EventWatch(QWidget *control, std::function<void(QEvent *)> watch)
        : QObject(control), m_watch(std::move(watch))
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        m_watch(event);
        return false;
    }

private:
    std::function<void(QEvent *)> m_watch;
};

void watch(QWidget *control, std::function<void(QEvent *)> watcher)
{
    new EventWatch(control, std::move(watcher));
}

// In the toolkit the programs were drawn for, a mouse event belongs to the control under the
// pointer alone. Qt hands an event that a label or frame ignores on to its container.
void keepMouseEvents(QWidget *control)
{
    control->setAttribute(Qt::WA_NoMousePropagation);
}

bool isLeftButton(const QEvent *event)
{
    return static_cast<const QMouseEvent *>(event)->button() == Qt::LeftButton;
}

QPoint positionOf(const QEvent *event)
{
    return static_cast<const QMouseEvent *>(event)->position().toPoint();
}

} // namespace

void onKeyPress(QWidget *control, std::function<void(int keyAscii)> handler)
{
    watch(control, [handler = std::move(handler)](QEvent *event) {
        if (event->type() != QEvent::KeyPress)
            return;
        const auto *key = static_cast<QKeyEvent *>(event);
        int code = 0;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            code = 13;
        else if (!key->text().isEmpty())
            code = key->text().front().unicode();
        if (code != 0)
            runGuarded([&] { handler(code); });
    });
}

void onClick(QWidget *control, std::function<void()> handler)
{
    keepMouseEvents(control);
    watch(control, [control, handler = std::move(handler), pressed = false](QEvent *event) mutable {
        if (event->type() == QEvent::MouseButtonPress && isLeftButton(event)) {
            pressed = true;
        } else if (event->type() == QEvent::MouseButtonRelease && isLeftButton(event) && pressed) {
            // Releasing elsewhere is how a user takes a click back.
            pressed = false;
            if (control->rect().contains(positionOf(event)))
                runGuarded(handler);
        }
    });
}

void onDoubleClickOnFreeArea(QWidget *container, std::function<void()> handler)
{
    watch(container, [container, handler = std::move(handler)](QEvent *event) {
        // A double click that a child control left unhandled comes on to its container; it was
        // still aimed at the child, not at the free area.
        if (event->type() == QEvent::MouseButtonDblClick && isLeftButton(event)
            && !container->childAt(positionOf(event)))
            runGuarded(handler);
    });
}

void onMouseMove(QWidget *control, std::function<void()> handler)
{
    keepMouseEvents(control);
    // Moves without a pressed button count too.
    control->setMouseTracking(true);
    watch(control, [handler = std::move(handler)](QEvent *event) {
        if (event->type() == QEvent::MouseMove)
            runGuarded(handler);
    });
}

void closeOnLostFocus(QWidget *window)
{
    watch(window, [window](QEvent *event) {
        // A switch to another program leaves the window open: only a window of this program
        // taking the focus counts.
        if (event->type() == QEvent::WindowDeactivate && !window->focusWidget()
            && QApplication::activeWindow() && QApplication::activeWindow() != window)
            window->close();
    });
}

} // namespace common
