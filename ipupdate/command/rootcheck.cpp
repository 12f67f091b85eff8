/*
 * Refuses only an effective root user, and only while QTWEBENGINE_DISABLE_SANDBOX is unset; every
 * other case gives the empty text.
 */
#include "ipupdate/command/rootcheck.h"

#include <unistd.h>

namespace ipupdate {

QString rootRefusal()
{
    if (::geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return {};
    return QStringLiteral("Ostrand 不以 root 身份运行，因为它用的浏览器引擎在 root 下用不了沙箱；"
                          "请以普通用户运行它，用户定时器（ostrand-update.timer）就是这样运行的。");
}

} // namespace ipupdate
