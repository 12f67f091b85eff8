#pragma once

#include <QMetaObject>
#include <QWidget>

namespace common::testing {

// The control of `window` whose objectName is `name` and which is a `kind`. A test that names a
// control the window does not have, or one of another kind, ends there, saying which control
// and which window, instead of crashing later on a null pointer.
QWidget *findControl(const QWidget *window, const char *name, const QMetaObject &kind);

template <typename Control = QWidget>
Control *control(const QWidget *window, const char *name)
{
    return static_cast<Control *>(findControl(window, name, Control::staticMetaObject));
}

} // namespace common::testing
