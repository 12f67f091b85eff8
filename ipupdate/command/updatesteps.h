#pragma once

#include "ipupdate/command/console.h"
#include "ipupdate/command/updatecommand.h"
#include "ipupdate/command/updatestate.h"
#include "ipupdate/network/socketlayer.h"

#include <QDateTime>

#include <optional>

namespace ipupdate {

class UpdateRun;

// The two halves of one unattended update, which `--update` runs once and `--watch` at every
// change: what would be sent, then whether it is sent.

// Reads the settings into `run` and finds the address to send, asking the check page when they
// name one. How the update ends when it cannot go on, after saying why; nothing when it can.
std::optional<UpdateExit> prepareUpdate(UpdateRun &run, const UpdatePlaces &places, SocketLayer &layer,
                                        const Console &console);

struct UpdateEnd {
    UpdateExit exit;
    // When the record next lets the address go out by itself (UpdateRecord::nextDue).
    QDateTime nextDue;
};

// Sends the prepared run's address unless the record holds it back, records the outcome and
// tells the desktop when the notice rules say so. The record's lock is held from its read to its
// write.
UpdateEnd sendUnlessHeld(UpdateRun &run, const UpdateOptions &options, const UpdatePlaces &places,
                         const Console &console, UpdateState::Runner runner);

} // namespace ipupdate
