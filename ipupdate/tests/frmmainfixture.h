#pragma once

#include "fakesocketlayer.h"
#include "testserver.h"

#include "common/testing/messagerecorder.h"
#include "common/testing/windowfixture.h"
#include "ipupdate/provider/provideraddress.h"
#include "ipupdate/window/frmmain.h"

#include <QComboBox>
#include <QEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTemporaryDir>

namespace ipupdate::testing {

// The provider's record-change page as a test serves it: `form` inside a plain page.
inline QByteArray providerPage(const QByteArray &forms)
{
    return "<!DOCTYPE html><html><head><title>modify</title></head><body>" + forms + "</body></html>";
}

// The main window started against pages on a loopback server, its settings file in a
// temporary folder and a socket library that finds the one address 58.1.2.3, a public one.
struct MainWindowRun : common::testing::WindowFixture<frmmain> {
    TestServer server;
    QTemporaryDir dir;
    FakeSocketLayer layer;
    // Every message box is answered and recorded, so no test hangs on one.
    common::testing::MessageRecorder messages;

    MainWindowRun() { layer.host = HostEntry{4, {QByteArray("\x3A\x01\x02\x03", 4)}}; }
    ~MainWindowRun() { delete window; }

    QString settingsPath() const { return dir.filePath(QStringLiteral("sys.dll")); }

    // Builds the window and runs its start-up sequence; the page loads in the background.
    bool load()
    {
        window = new frmmain({providerPageAddress(server.host()), [this] { return settingsPath(); }});
        return window->load(layer);
    }

    QComboBox *combo() const { return control<QComboBox>("Combo1"); }

    // The window's box by that name ("answerBox", "noticeBox") while it is shown.
    QMessageBox *shownBox(const char *name) const
    {
        auto *box = window->findChild<QMessageBox *>(QLatin1String(name));
        return box && box->isVisible() ? box : nullptr;
    }
};

// Records the states of "确定" and "退出" at every change, as "确定 退出" with + for enabled
// and - for disabled, so a test sees states that last only a moment.
class ButtonStates : public QObject {
public:
    QStringList seen;

    ButtonStates(QPushButton *confirm, QPushButton *exit) : m_confirm(confirm), m_exit(exit)
    {
        confirm->installEventFilter(this);
        exit->installEventFilter(this);
    }

    QString now() const
    {
        return QString(m_confirm->isEnabled() ? u'+' : u'-') + QLatin1Char(' ')
               + QString(m_exit->isEnabled() ? u'+' : u'-');
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::EnabledChange && (seen.isEmpty() || seen.constLast() != now()))
            seen << now();
        return false;
    }

private:
    QPushButton *m_confirm;
    QPushButton *m_exit;
};

} // namespace ipupdate::testing
