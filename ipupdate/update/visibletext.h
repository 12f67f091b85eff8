#pragma once

#include <QString>

namespace ipupdate {

// `text` with every character that would steer a terminal or the direction of the text shown
// in its place as a visible stand-in: C0 controls and DEL as their control pictures (U+2400
// and on), NUL included; C1 controls and the bidirectional controls as U+FFFD. Only the line
// breaks of `text` stay, to end its lines. What the provider's page says may hold anything, and
// it reaches a terminal, the journal and the answer box.
QString linesWithVisibleControls(const QString &text);

} // namespace ipupdate
