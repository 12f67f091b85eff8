#include "ipupdate/update/providerkinds.h"

#include "ipupdate/update/formkind.h"
#include "ipupdate/update/protocolprovider.h"

namespace ipupdate {

ProviderKind *makeProviderKind(const ProviderChoice &choice, QObject *parent)
{
    switch (choice.protocol) {
    case Protocol::NicUpdate: return new ProtocolProvider(parent);
    case Protocol::Form:
    case Protocol::DnsHost: break;
    }
    return makeFormProvider(parent);
}

} // namespace ipupdate
