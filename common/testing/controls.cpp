/*
 * Looks up a test window's control by object name and class, and ends the run with qFatal, naming
 * the window and the control, when the control is absent or of another class.
 */
#include "controls.h"

#include <QtGlobal>

namespace common::testing {

QWidget *findControl(const QWidget *window, const char *name, const QMetaObject &kind)
{
    if (!window)
        qFatal("no window to look for the control %s in", name);
    const auto named = window->findChild<QWidget *>(QLatin1String(name));
    if (!named)
        qFatal("%s has no control named %s", qPrintable(window->objectName()), name);
    // inherits also accepts any subclass of kind.
    if (!named->metaObject()->inherits(&kind)) {
        qFatal("%s in %s is a %s, not a %s", name, qPrintable(window->objectName()),
               named->metaObject()->className(), kind.className());
    }
    return named;
}

} // namespace common::testing
