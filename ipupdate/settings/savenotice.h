#pragma once

#include "ipupdate/settings/setini.h"

#include <QString>

namespace ipupdate {

// What the user is told after a confirm has saved the settings to `path`, or failed to: when the
// save could not be made (the file then stays as it was) the place and the reason, and when it
// took a shared password file away from other users, that. The empty text when all went as usual.
QString saveNotice(const SaveResult &result, const QString &path);

// What the user is told when the provider's page address could not be saved to `path`, and why;
// the empty text when it was.
QString providerUrlSaveNotice(const SaveResult &result, const QString &path);

} // namespace ipupdate
