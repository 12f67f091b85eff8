#include "ipupdate/notice/desktopnotice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

#include <chrono>

namespace ipupdate {
namespace {

// A run without a desktop must not hang on a service that is slow to start or never answers.
constexpr std::chrono::milliseconds noticePatience{2000};

} // namespace

void showDesktopNotice(const DesktopNotice &notice)
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("/org/freedesktop/Notifications"),
                                                       QStringLiteral("org.freedesktop.Notifications"),
                                                       QStringLiteral("Notify"));
    // The desktop entry lets the desktop show the notice with the program's own name and icon.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("Ostrand")}};
    call << QStringLiteral("Ostrand") << 0u << QStringLiteral("ostrand") << notice.summary << notice.body
         << QStringList() << hints << -1;
    // Blocking: the run exits right after, and a call still on its way would be lost with it.
    QDBusConnection::sessionBus().call(call, QDBus::Block, int(noticePatience.count()));
}

} // namespace ipupdate
