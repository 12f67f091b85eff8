#pragma once

#include "ipupdate/update/updaterecord.h"
#include "ipupdate/settings/filedescriptors.h"

#include <QString>

#include <chrono>

namespace ipupdate {

// Ostrand/last-update in the user's state folder: $XDG_STATE_HOME, by default ~/.local/state.
QString stateFilePath();

// No record comes near this size; anything larger is not one and is not read.
constexpr qint64 largestRecord = 4096;

// The record of the unattended update, opened for one run. The folder is made owner-only, and
// only a plain file of the run's own is read: a link, a pipe, a device or a folder put at the
// record's name, another user's folder or a record larger than largestRecord make the run stop
// before it sends anything, since a record that cannot be kept would make every run send again.
// While the object lives it holds the lock beside the record, so of two runs at once the second
// reads what the first wrote and one change of address is sent once.
// A run that finds the lock taken while a watch of the same record is alive is refused at once:
// the watch holds the lock only while it sends, and will record that send itself.
class UpdateState {
public:
    // Whether this run is the watch's own, which waits for another run as any run does.
    enum class Runner { Single, Watch };

    // Opens the folder, waits for the lock at most `patience` and reads the record.
    UpdateState(const QString &file, std::chrono::milliseconds patience, Runner runner = Runner::Single);

    // Why the record cannot be used, as a sentence; empty when it can.
    const QString &failure() const { return m_failure; }
    // The lock was refused because a watch is sending.
    bool watchSending() const { return m_watchSending; }
    const UpdateRecord &record() const { return m_record; }

    // Replaces the record whole, readable by its owner only. False when it could not be written.
    [[nodiscard]] bool write(const UpdateRecord &record);

private:
    QString open(const QString &file, std::chrono::milliseconds patience, Runner runner);
    QString read(const QString &shown);

    Fd m_folder;
    Fd m_lock;
    QByteArray m_name;
    UpdateRecord m_record;
    QString m_failure;
    bool m_watchSending = false;
};

// The mark of a watch of the record `file`: a lock of its own beside the record, held for the
// watch's whole life, so that a second watch of the same settings is refused.
class WatchLock {
public:
    explicit WatchLock(const QString &file);

    // Why this watch cannot run, as a sentence; empty when it holds the lock.
    const QString &failure() const { return m_failure; }

private:
    Fd m_lock;
    QString m_failure;
};

} // namespace ipupdate
