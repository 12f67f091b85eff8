#pragma once

#include <QString>

namespace ipupdate {

// The line that says the internet cannot reach `address`, a local or reserved address, and how
// to have the public one registered instead.
QString notPublicWarning(const QString &address);

// What a confirm will send, as the tooltip of "确定" says it.
QString confirmAddressTip(const QString &address);

// The answer box's line about the address a confirm sent: that the check page failed and why,
// or that the address is not public; the empty text when there is nothing to say or no
// address was found.
QString sentAddressNote(const QString &address, const QString &checkFailure);

} // namespace ipupdate
