#pragma once

#include "ipupdate/settings/filedescriptors.h"

#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace ipupdate {

// SIGTERM and SIGINT brought into the event loop: the handler only writes a byte to a pipe, and
// stopRequested follows from the loop, also from a loop nested in a send.
class StopSignals : public QObject {
    Q_OBJECT

public:
    explicit StopSignals(QObject *parent = nullptr);
    ~StopSignals() override;

signals:
    void stopRequested();

private:
    Fd m_read;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace ipupdate
