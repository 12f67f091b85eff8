#pragma once

#include "ipupdate/command/console.h"
#include "ipupdate/network/socketlayer.h"

#include <QString>
#include <QUrl>

namespace ipupdate {

// How `Ostrand --update` ends.
enum UpdateExit {
    UpdateDone = 0,      // the provider took the address, or it had not changed
    UpdateFailed = 1,    // the page, the network or the provider's answer said no
    UpdateCannotStart = 2 // no settings, a refused providerurl, a failed socket check, no address,
                          // or no usable record
};

struct UpdateOptions {
    // Send even when the address is the one last sent.
    bool force = false;
    // The longest wait for the provider, from loading its page to its answer.
    int timeoutSeconds = 60;
    // Free providers drop records not refreshed for some weeks: an address last sent longer ago
    // than this is sent again.
    int maxAgeDays = 25;
};

// Where the unattended update finds the provider, the settings and its own record.
struct UpdatePlaces {
    // The provider's page that the program names; providerurl in the settings replaces it.
    QUrl providerAddress;
    QString settingsFile;
    QString stateFile;

    // The provider this program was built for, the settings file that the window uses, and the
    // record in the user's state folder.
    static UpdatePlaces program();
};

// One unattended update: reads the settings (refusing root when they choose the page's form,
// whose browser engine cannot use its sandbox there), runs the socket checks and the address
// discovery, and unless the provider said to stop or to wait (see UpdateRecord::stopReason and
// troubleEnds), the address is the one last sent for this account and provider less than
// maxAgeDays ago, or the sends of it keep failing (see UpdateRecord::waitEnds), sends it as the
// window's confirm does, by the page's form or the update protocol, and waits for the answer. Prints one line with the outcome; returns
// how it ended. Runs its own event loop until then.
UpdateExit runUpdate(const UpdateOptions &options, const UpdatePlaces &places, SocketLayer &layer,
                     const Console &console);

} // namespace ipupdate
