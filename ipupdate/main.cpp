#include "ipupdate/command/commandline.h"
#include "ipupdate/window/frmmain.h"

#include "common/application.h"
#include "common/eventguard.h"
#include "common/messagebox.h"
#include "ipupdate/network/socketlayer.h"

#include <QApplication>
#include <QLoggingCategory>
#include <QPointer>

#include <csignal>
#include <optional>

int main(int argc, char *argv[])
{
    // A write past the file size limit fails like any other instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    // Started with arguments, the program opens no window: it works on the offscreen platform, so
    // a timer can run it where there is no display, and the timer's log holds the program's own
    // lines, not the toolkit's notes about the missing display and graphics (QT_LOGGING_RULES
    // still brings those back).
    // The toolkit sees none of these arguments: its own (-platform xcb) would take the update off
    // the offscreen platform, or end the program where that platform has no display.
    const bool commandLine = argc > 1;
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (commandLine) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
        // The same for the browser engine's own diagnostics, such as the chain of a certificate it
        // refused, beside the program's line that says so: only its fatal ones. Flags of the
        // user's own come after, and win.
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--log-level=3 " + qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));
        argc = 1;
    } else if (const std::optional<int> refused = ipupdate::refuseWindowStart()) {
        // Before the toolkit: without a display there would be no window to say it in anyway.
        return *refused;
    }
    // The browser engine renders through contexts shared with the toolkit's own.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    common::initApplication(QStringLiteral("Ostrand"), QStringLiteral(":/ipupdate/icons/ostrand.svg"));
    if (commandLine)
        return ipupdate::runCommandLine(arguments);
    common::setFaultSink([](const common::Fault &fault) {
        common::showMessage(nullptr, QString::fromUtf8(fault.what()));
    });

    QPointer<ipupdate::frmmain> window = new ipupdate::frmmain;
    if (!window->load(ipupdate::systemSocketLayer())) {
        delete window;
        return 1;
    }
    window->show();
    const int status = app.exec();
    // The unseen page must end before the engine does; a main window closed last may still
    // be waiting for its deletion.
    delete window;
    return status;
}
