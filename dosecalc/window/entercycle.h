#pragma once

#include <QList>

class QLineEdit;

namespace dosecalc {

// Enter, main or keypad, in one of a panel's `boxes` moves the focus to the next box, and from
// the last back to the first, so that a user can stay on the numeric keypad. The key itself goes
// on to the box it was typed in, which inserts nothing for it.
void cycleOnEnter(const QList<QLineEdit *> &boxes);

} // namespace dosecalc
