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
class UpdateState {
public:
    // Opens the folder, waits for the lock at most `patience` and reads the record.
    UpdateState(const QString &file, std::chrono::milliseconds patience);

    // Why the record cannot be used, as a sentence; empty when it can.
    const QString &failure() const { return m_failure; }
    const UpdateRecord &record() const { return m_record; }

    // Replaces the record whole, readable by its owner only. False when it could not be written.
    [[nodiscard]] bool write(const UpdateRecord &record);

private:
    QString open(const QString &file, std::chrono::milliseconds patience);
    QString read(const QString &shown);

    Fd m_folder;
    Fd m_lock;
    QByteArray m_name;
    UpdateRecord m_record;
    QString m_failure;
};

} // namespace ipupdate
