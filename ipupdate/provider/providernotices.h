#pragma once

#include <QString>
#include <QUrl>

// What the window and `Ostrand --update` tell the user about the provider's address: the same
// words on both paths. Addresses appear fully encoded, in ASCII, so a terminal shows them as sent.
namespace ipupdate {

// The line that says the update did not go through, and why; or that it did, and what became of it.
QString updateFailed(const QString &why);
QString updateSucceeded(const QString &what);
// The line that says that no answer came within `seconds`.
QString noAnswerInTime(int seconds);

// `address` as the user is shown it: without its user, and with "?…" in place of its query and
// fragment, which may hold a token that no message or journal should keep.
QString shownAddress(const QUrl &address);

// The password went to `origin` over http: unencrypted, readable on the way (loopback too).
QString clearTextNotice(const QUrl &origin);

// The password went to `origin` over https, encrypted: said after a failure, so that the user
// knows it left.
QString encryptedSendNotice(const QUrl &origin);

// The engine refused the certificate of `address` for `reason` (the engine's own words); unless
// `afterFill`, nothing was filled or sent, and the text says so.
QString certificateRefusal(const QUrl &address, const QString &reason, bool afterFill = false);

// The provider's http page moved to its own `httpsAddress`: the user may save that address.
QString upgradeSuggestion(const QUrl &httpsAddress);

// Said next to a failure while `builtIn`, the address this build names, is in use: where the
// user sets the provider's address instead.
QString whereProviderIsSet(const QUrl &builtIn);

} // namespace ipupdate
