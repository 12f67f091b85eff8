/*
 * Test helpers that open a widget's context menu as a right click would, and find a menu's items
 * by their text.
 */
#include "common/testing/contextmenu.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>

namespace common::testing {

QMenu *contextMenu(QWidget *on)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(4, 4), on->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(on, &event);
    // Null if the handler popped up nothing, or a popup that is not a QMenu.
    return qobject_cast<QMenu *>(QApplication::activePopupWidget());
}

QAction *menuItem(const QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

} // namespace common::testing
