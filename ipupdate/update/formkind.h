#pragma once

#include "ipupdate/update/providerkind.h"

namespace ipupdate {

// The page's form in the browser engine, for the Form row of makeProviderKind. The engine's side
// (ipupdate_form) makes it; the light program, which never holds the engine, has its own.
ProviderKind *makeFormProvider(QObject *parent);

} // namespace ipupdate
