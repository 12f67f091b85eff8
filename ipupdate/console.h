#pragma once

#include "startupui.h"

#include <functional>

namespace ipupdate {

// Where the command line writes: its results to one stream, its errors to the other. Each call
// is one line.
struct Console {
    std::function<void(const QString &)> out;
    std::function<void(const QString &)> err;

    // Standard output and standard error, in UTF-8.
    static Console standard();
};

// The socket checks and the address discovery without a window: their messages go to the
// console's error stream, and the address stays here instead of in the window's unseen boxes.
class ConsoleStartupUi : public StartupUi {
public:
    explicit ConsoleStartupUi(Console console) : m_console(std::move(console)) {}

    void showMessage(const QString &text) override { m_console.err(text); }
    QString text3() const override { return m_text3; }
    void setText3(const QString &text) override { m_text3 = text; }
    void setText4(const QString &text) override { m_text4 = text; }

    // Empty until the discovery has found an address.
    const QString &dottedAddress() const { return m_text3; }
    const QString &urlAddress() const { return m_text4; }

private:
    Console m_console;
    QString m_text3;
    QString m_text4;
};

} // namespace ipupdate
