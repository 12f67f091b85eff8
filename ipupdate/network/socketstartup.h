#pragma once

#include "ipupdate/network/socketlayer.h"

#include <QString>

namespace ipupdate {

// Starts the socket library asking for version 1.1 and checks what it offers. Returns the
// failing check's message, or the empty text when all pass. After a failure the program must
// show the message and end at once, before its window is shown, with a non-zero exit status.
[[nodiscard]] QString SocketsInitialize(SocketLayer &layer);

// The low 8 bits of a version word.
qint32 lobyte(qint16 wParam);
// The word divided by 256 (truncated toward zero), reduced to its low 8 bits.
qint32 hibyte(qint16 wParam);

} // namespace ipupdate
