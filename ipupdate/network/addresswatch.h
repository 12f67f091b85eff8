#pragma once

#include "ipupdate/settings/filedescriptors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QObject>
#include <QSocketNotifier>
#include <QString>

#include <memory>

namespace ipupdate {

// Whether one datagram from the kernel's address groups tells of an address added, changed or
// removed, IPv4 or IPv6. One that does not hold together counts as a change: a needless look at
// the addresses costs little, a missed change leaves the domain pointing at an old one.
bool holdsAddressChange(QByteArrayView datagram);

// Follows the kernel's changes to this machine's addresses as they happen, so that a watching
// Ostrand sleeps until there is something to look at. It says only that something changed:
// whether the address to send is another one, and whether it has settled, is the caller's.
class AddressWatch : public QObject {
    Q_OBJECT

public:
    explicit AddressWatch(QObject *parent = nullptr);

    // Why the kernel's changes cannot be followed; empty while they are.
    const QString &failure() const { return m_failure; }

signals:
    // Addresses changed, once for all the kernel's messages that were waiting; also when the
    // kernel had to drop some, since then it cannot be told what changed.
    void addressesChanged();

private:
    void readPending();

    Fd m_socket;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_buffer;
    QString m_failure;
};

} // namespace ipupdate
