#pragma once

#include "ipupdate/provider/providerchoice.h"
#include "ipupdate/update/providerkind.h"

namespace ipupdate {

// The kind of provider that speaks `choice`'s protocol, made for the run `parent`: the one place
// that knows every kind. A new kind of provider is one row here.
ProviderKind *makeProviderKind(const ProviderChoice &choice, QObject *parent);

} // namespace ipupdate
