#pragma once

#include "ipupdate/command/console.h"
#include "ipupdate/command/updatecommand.h"
#include "ipupdate/network/socketlayer.h"

namespace ipupdate {

// `Ostrand --watch`: updates once as runUpdate does, then stays and sends again when the
// address to send changes and has been still for two seconds, when the record's keep-alive age
// or a wait ends, and when the settings file changes (which lifts a stop rule). With a check
// page it asks the page every five minutes and after each change; otherwise it sleeps until the
// kernel reports a change. Refused, with UpdateFailed, when another watch of the same record is
// alive, and with UpdateCannotStart as root by the page's form; ends at once on SIGTERM and
// SIGINT. Why it cannot start goes to `console`'s errors; once it runs, every line goes to its
// output. Returns only when it cannot watch.
int runWatch(const UpdateOptions &options, const UpdatePlaces &places, SocketLayer &layer, const Console &console);

} // namespace ipupdate
