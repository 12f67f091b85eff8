#pragma once

#include <QString>

namespace ipupdate {

// The line that says the internet cannot reach `address`, a local or reserved address, and how
// to have the public one registered instead.
QString notPublicWarning(const QString &address);

// The address that an update sends, as far as it is known: what the discovery found on this
// machine and, when the settings name a check page, what that page saw.
struct SendAddress {
    // This machine's address; empty when none was found.
    QString local;
    // The public address that the check page saw; empty until it has answered with one.
    QString checked;
    // Why the check page gave no public address; empty when it did, or when there is none.
    QString checkFailure;
    // The check page has been asked and has not answered yet.
    bool checking = false;

    // What a submission sends: what the check page saw, or else this machine's own address.
    const QString &dotted() const { return checked.isEmpty() ? local : checked; }
    // The line that the user should read beside the outcome of sending dotted(): that the check
    // page failed, why, and that the local address went instead, or that the address is not a
    // public one. Empty when there is nothing to say or no address to send.
    QString note() const;
};

} // namespace ipupdate
