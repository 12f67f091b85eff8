#pragma once

#include "common/guard/workingrecord.h"

#include <QList>

#include <functional>

class QWidget;

namespace common {

// What the window's working holds at the moment it is asked for; the program and its version
// are filled in from the window.
using WorkingSource = std::function<Working()>;

// Offers a calculator window's working: to the clipboard as plain text by Ctrl+Shift+C anywhere
// in the window, and on the sheet for the second check, in its print preview, by Ctrl+P; both
// also as 复制计算记录 and 打印计算记录… in the right-click menus of `withMenus`. A box's menu
// keeps its own items above them; a figure label's menu offers its figure (复制) too.
void offerWorking(QWidget *window, const QList<QWidget *> &withMenus, WorkingSource working);

} // namespace common
