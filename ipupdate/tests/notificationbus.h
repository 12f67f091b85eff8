#pragma once

#include "ipupdate/notice/desktopnotice.h"

#include <QtDBus>
#include <QtTest>

// A session bus of the test's own, where the test stands in for the desktop's notification
// service and keeps what it is asked to show.
namespace ipupdate::testing {

inline const QString notificationService = QStringLiteral("org.freedesktop.Notifications");

// The desktop's notification service: records each notice and answers with its number.
class NotificationRecorder : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        QString appName;
        uint replacesId;
        QString appIcon;
        DesktopNotice notice;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout;
    };
    QList<Call> calls;

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int expireTimeout)
    {
        calls.append({appName, replacesId, appIcon, {summary, body}, actions, hints, expireTimeout});
        return uint(calls.size());
    }
};

// A dbus-daemon that lets anyone own any name and starts no service of the machine's own, with
// the recorder on it as the connection "service"; every process that the test starts finds it as
// its session bus.
class NotificationBus {
public:
    ~NotificationBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        m_bus.kill();
        m_bus.waitForFinished();
    }

    // Why there is no bus; empty once it runs with the recorder on it.
    QString start()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return QStringLiteral("dbus-daemon is not installed");
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!m_dir.isValid() || !config.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the bus's configuration");
        config.write(QStringLiteral("<busconfig>\n"
                                    "  <type>session</type>\n"
                                    "  <listen>unix:path=%1</listen>\n"
                                    "  <auth>EXTERNAL</auth>\n"
                                    "  <policy context=\"default\">\n"
                                    "    <allow send_destination=\"*\"/>\n"
                                    "    <allow receive_sender=\"*\"/>\n"
                                    "    <allow own=\"*\"/>\n"
                                    "  </policy>\n"
                                    "</busconfig>\n")
                         .arg(m_dir.filePath(QStringLiteral("bus")))
                         .toUtf8());
        config.close();

        m_bus.start(daemon, {"--config-file=" + config.fileName(), "--nofork", "--print-address"});
        if (!m_bus.waitForStarted() || !m_bus.waitForReadyRead(10000))
            return QStringLiteral("dbus-daemon did not start");
        while (!m_bus.canReadLine() && m_bus.waitForReadyRead(10000)) {
        }
        m_address = QString::fromUtf8(m_bus.readLine().trimmed());
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());

        QDBusConnection service = QDBusConnection::connectToBus(m_address, QStringLiteral("service"));
        if (!service.isConnected())
            return service.lastError().message();
        if (!service.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &recorder,
                                    QDBusConnection::ExportAllSlots)
            || !service.registerService(notificationService))
            return QStringLiteral("cannot stand in for the notification service");
        return {};
    }

    const QString &address() const { return m_address; }
    // An address where no bus listens.
    QString nowhere() const { return "unix:path=" + m_dir.filePath(QStringLiteral("nothing")); }

    NotificationRecorder recorder;

private:
    QProcess m_bus;
    QTemporaryDir m_dir;
    QString m_address;
};

} // namespace ipupdate::testing
