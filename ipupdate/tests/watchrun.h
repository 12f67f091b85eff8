#pragma once

#include "programfolder.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>

// `Ostrand --watch` started from a folder of the test's own, as a user unit starts it, with its
// lines read as they come while the test's servers answer from its event loop.
namespace ipupdate::testing {

class WatchRun {
public:
    explicit WatchRun(const QTemporaryDir &dir) : m_dir(dir) {}
    ~WatchRun()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

    // Writes `settings` beside the program as its settings file, replacing it whole as a save
    // does.
    bool writeSettings(const QByteArray &settings) const
    {
        const QString temporary = m_dir.filePath(QStringLiteral("sys.dll.new"));
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly) || file.write(settings) != settings.size())
            return false;
        file.close();
        return std::rename(qPrintable(temporary), qPrintable(m_dir.filePath(QStringLiteral("sys.dll")))) == 0;
    }

    // Starts the program with `arguments`, its record in the folder's state home.
    bool start(const QStringList &arguments = {QStringLiteral("--watch")})
    {
        const QString program = m_dir.filePath(QStringLiteral("Ostrand"));
        if (!QFile::exists(program) && !QFile::copy(QStringLiteral(OSTRAND_PROGRAM), program))
            return false;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_STATE_HOME"), m_dir.filePath(QStringLiteral("state")));
        for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"})
            environment.remove(QLatin1String(name));
        m_process.setProcessEnvironment(environment);
        m_process.start(program, arguments);
        return m_process.waitForStarted();
    }

    // Waits up to `patience` for a line that holds `words`, reading every line that comes.
    bool waitForLine(const QString &words, std::chrono::milliseconds patience = std::chrono::seconds(20))
    {
        QDeadlineTimer deadline(patience);
        while (!deadline.hasExpired()) {
            readLines();
            for (qsizetype i = m_seen; i < m_lines.size(); ++i) {
                if (m_lines.at(i).contains(words)) {
                    m_seen = i + 1;
                    return true;
                }
            }
            if (m_process.state() == QProcess::NotRunning)
                return false;
            QTest::qWait(20);
        }
        return false;
    }

    // Every line so far, for failure messages.
    QByteArray printed()
    {
        readLines();
        return m_lines.join(u'\n').toUtf8();
    }
    QProcess &process() { return m_process; }

private:
    void readLines()
    {
        while (m_process.canReadLine())
            m_lines << QString::fromUtf8(m_process.readLine()).chopped(1);
    }

    const QTemporaryDir &m_dir;
    QProcess m_process;
    QStringList m_lines;
    qsizetype m_seen = 0;
};

} // namespace ipupdate::testing
