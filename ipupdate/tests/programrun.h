#pragma once

#include "programfolder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>

// The real program, started as a user or a timer starts it, from a folder of the test's own.
namespace ipupdate::testing {

// What `Ostrand --update` said and how it ended; exit -1 when it could not run or did not end.
struct Printed {
    int exit = -1;
    QByteArray out;
    QByteArray err;
};

// Runs `Ostrand --update` from `dir`, where `settings` lies beside it as its settings file and
// its record stays between runs. Servers of the test answer from this event loop meanwhile.
inline Printed updateFrom(const QTemporaryDir &dir, const QByteArray &settings)
{
    const QString program = dir.filePath(QStringLiteral("Ostrand"));
    if (!QFile::exists(program) && !QFile::copy(QStringLiteral(OSTRAND_PROGRAM), program))
        return {};
    QFile settingsFile(dir.filePath(QStringLiteral("sys.dll")));
    if (!settingsFile.open(QIODevice::WriteOnly) || settingsFile.write(settings) != settings.size())
        return {};
    settingsFile.close();

    QProcess ostrand;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), dir.filePath(QStringLiteral("state")));
    for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
        environment.remove(QLatin1String(name));
    ostrand.setProcessEnvironment(environment);
    ostrand.start(program, {QStringLiteral("--update")});
    QDeadlineTimer deadline(std::chrono::seconds(60));
    while (ostrand.state() != QProcess::NotRunning && !deadline.hasExpired())
        QTest::qWait(20);
    ostrand.kill();
    ostrand.waitForFinished();
    return {ostrand.exitStatus() == QProcess::NormalExit ? ostrand.exitCode() : -1, ostrand.readAllStandardOutput(),
            ostrand.readAllStandardError()};
}

} // namespace ipupdate::testing
