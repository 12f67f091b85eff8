#pragma once

#include <QString>

namespace ipupdate {

// Why Ostrand does not start, as one sentence: it runs as root, where the browser engine cannot
// use its sandbox and would stop with a line of its own. Empty when it may start, also for root
// who turned the sandbox off on purpose (QTWEBENGINE_DISABLE_SANDBOX, as the engine reads it).
QString rootRefusal();

} // namespace ipupdate
