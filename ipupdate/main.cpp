#include "ipupdate/command/commandline.h"
#include "ipupdate/engine/engineload.h"

#include "ipupdate/provider/providerchoice.h"
#include "ipupdate/settings/accountsettings.h"
#include "ipupdate/settings/settingsplace.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>

#include <csignal>
#include <optional>

namespace {

// Whether the command line's update sends by the page's form, whose browser engine lives in the
// engine module; everything else runs here, on the network and the settings alone.
bool updateByForm(const QStringList &arguments)
{
    using Action = ipupdate::CommandLine::Action;
    const Action action = ipupdate::parseCommandLine(arguments).action;
    if (action != Action::Update && action != Action::Watch)
        return false;
    const QString settings = ipupdate::settingsFilePath();
    if (!QFileInfo::exists(settings))
        return false;
    const ipupdate::ProviderChoice choice = ipupdate::chooseProvider(ipupdate::AccountSettings::read(settings));
    return choice.accepted() && choice.protocol == ipupdate::Protocol::Form;
}

} // namespace

int main(int argc, char *argv[])
{
    // A write past the file size limit fails like any other instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    if (argc == 1) {
        // Before the toolkit: without a display there would be no window to say it in anyway.
        if (const std::optional<int> refused = ipupdate::refuseWindowStart())
            return *refused;
        return ipupdate::runInEngine("ostrandRunWindow", argc, argv);
    }
    // Started with arguments, the program opens no window: it works on the offscreen platform, so
    // a timer can run it where there is no display, and the timer's log holds the program's own
    // lines, not the toolkit's notes about the missing display and graphics (QT_LOGGING_RULES
    // still brings those back).
    // The toolkit sees none of these arguments: its own (-platform xcb) would take the update off
    // the offscreen platform, or end the program where that platform has no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    // The same for the browser engine's own diagnostics, such as the chain of a certificate it
    // refused, beside the program's line that says so: only its fatal ones. Flags of the user's
    // own come after, and win.
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--log-level=3 " + qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"));

    {
        // The settings lie beside the program, which the application tells.
        int programOnly = 1;
        QCoreApplication app(programOnly, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Ostrand"));
        if (!updateByForm(arguments))
            return ipupdate::runCommandLine(arguments);
    }
    // The form's engine needs an application with graphics, which the module makes.
    return ipupdate::runInEngine("ostrandRunCommandLine", argc, argv);
}
