/*
 * Builds the form provider for makeProviderKind's Form case.
 */
#include "ipupdate/update/formkind.h"

#include "ipupdate/update/formprovider.h"

namespace ipupdate {

ProviderKind *makeFormProvider(QObject *parent)
{
    return new FormProvider(parent);
}

} // namespace ipupdate
