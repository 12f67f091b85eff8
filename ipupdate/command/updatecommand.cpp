/*
 * Builds the program's places and runs one unattended update. prepareUpdate's exit ends it early;
 * otherwise sendUnlessHeld decides whether to send and its exit is returned.
 */
#include "ipupdate/command/updatecommand.h"

#include "ipupdate/command/updatesteps.h"

#include "ipupdate/provider/provideraddress.h"
#include "ipupdate/settings/settingsplace.h"
#include "ipupdate/update/updaterun.h"

namespace ipupdate {

UpdatePlaces UpdatePlaces::program()
{
    return {QUrl(builtInProviderAddress()), settingsFilePath(), stateFilePath()};
}

UpdateExit runUpdate(const UpdateOptions &options, const UpdatePlaces &places, SocketLayer &layer,
                     const Console &console)
{
    UpdateRun run;
    if (const std::optional<UpdateExit> cannot = prepareUpdate(run, places, layer, console))
        return *cannot;
    // Runner::Single makes the state step aside with a message while a running --watch is sending.
    return sendUnlessHeld(run, options, places, console, UpdateState::Runner::Single).exit;
}

} // namespace ipupdate
