#include "ipupdate/notice/desktopnotice.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStringList>

// A short run that sends one desktop notice and exits at once, as the unattended update does:
// notice_send <summary> <body>.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // As Ostrand's command line: the toolkit's own warnings, such as those of a D-Bus call given
    // up on, stay off the output that the test reads.
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3)
        return 2;
    ipupdate::showDesktopNotice({arguments.at(1), arguments.at(2)});
    return 0;
}
