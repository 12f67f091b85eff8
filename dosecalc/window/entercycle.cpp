#include "dosecalc/window/entercycle.h"

#include "common/controlevents.h"

#include <QLineEdit>

namespace dosecalc {

namespace {

// The key press handler of each box of the cycle.
void focusNextOnEnter(int keyAscii, QLineEdit *next)
{
    if (keyAscii == 13)
        next->setFocus(Qt::OtherFocusReason);
}

} // namespace

void cycleOnEnter(const QList<QLineEdit *> &cycle)
{
    for (qsizetype i = 0; i < cycle.size(); ++i) {
        QLineEdit *next = cycle[(i + 1) % cycle.size()];
        common::onKeyPress(cycle[i], [next](int keyAscii) { focusNextOnEnter(keyAscii, next); });
    }
}

} // namespace dosecalc
