// The module's entries: each makes the widgets' application that the engine needs.
#include "ipupdate/engine/enginemodule.h"

#include "ipupdate/command/commandline.h"
#include "ipupdate/network/socketlayer.h"
#include "ipupdate/window/frmmain.h"

#include "common/application.h"
#include "common/eventguard.h"
#include "common/messagebox.h"

#include <QApplication>
#include <QPointer>

int ostrandRunWindow(int argc, char **argv)
{
    // The browser engine renders through contexts shared with the toolkit's own.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    common::initApplication(QStringLiteral("Ostrand"), QStringLiteral(":/ipupdate/icons/ostrand.svg"));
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

int ostrandRunCommandLine(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The toolkit sees none of the arguments (main.cpp).
    int programOnly = 1;
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(programOnly, argv);
    // The name alone, without the windows' style, icon and fonts.
    QCoreApplication::setApplicationName(QStringLiteral("Ostrand"));
    return ipupdate::runCommandLine(arguments);
}
