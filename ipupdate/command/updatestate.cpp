#include "ipupdate/command/updatestate.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace ipupdate {

QString stateFilePath()
{
    // Relative paths in the variable are to be ignored, as the base directory rules say.
    QString stateHome = qEnvironmentVariable("XDG_STATE_HOME");
    if (stateHome.isEmpty() || QDir::isRelativePath(stateHome))
        stateHome = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(stateHome).filePath(QStringLiteral("Ostrand/last-update"));
}

std::optional<LastUpdate> readLastUpdate(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    LastUpdate update;
    for (const QByteArray &line : in.readAll().split('\n')) {
        const qsizetype equals = line.indexOf('=');
        const QByteArray key = line.left(equals);
        const QString value = QString::fromUtf8(line.mid(equals + 1));
        if (key == "address")
            update.address = value;
        else if (key == "username")
            update.username = value;
        else if (key == "domain")
            update.domain = value;
    }
    return update;
}

bool writeLastUpdate(const QString &file, const LastUpdate &update)
{
    const QString folder = QFileInfo(file).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || !out.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return false;
    const QString text = QStringLiteral("address=%1\nusername=%2\ndomain=%3\nsent=%4\n")
                             .arg(update.address, update.username, update.domain,
                                  QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    const QByteArray bytes = text.toUtf8();
    return out.write(bytes) == bytes.size() && out.commit();
}

} // namespace ipupdate
