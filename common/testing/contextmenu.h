#pragma once

#include <QString>

class QAction;
class QMenu;
class QWidget;

namespace common::testing {

// The menu that a right click on the control opens, or null.
QMenu *contextMenu(QWidget *on);

// The item of the menu with exactly this text, or null.
QAction *menuItem(const QMenu *menu, const QString &text);

} // namespace common::testing
