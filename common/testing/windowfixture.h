#pragma once

#include "common/testing/controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace common::testing {

// What every test of a program's window holds: the window and its controls by name. Each
// program's fixture builds its window its own way (shown or not, loaded or not) and derives
// from this one.
template <typename Window>
struct WindowFixture {
    // Gone once the window has closed and been deleted.
    QPointer<Window> window;

    template <typename Control = QWidget>
    Control *control(const char *name) const
    {
        return testing::control<Control>(window.data(), name);
    }
    QLineEdit *box(const char *name) const { return control<QLineEdit>(name); }
    QLabel *label(const char *name) const { return control<QLabel>(name); }
    QPushButton *button(const char *name) const { return control<QPushButton>(name); }

    // Shows the window and waits until it has the keyboard, as after a user's start.
    [[nodiscard]] bool showActive() const
    {
        window->show();
        return QTest::qWaitForWindowActive(window);
    }
};

} // namespace common::testing
