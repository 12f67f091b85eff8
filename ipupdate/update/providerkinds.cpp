/*
 * Maps the chosen protocol to its provider kind; Form, and any value outside the switch, falls
 * through to the form provider.
 */
#include "ipupdate/update/providerkinds.h"

#include "ipupdate/update/dnshostprovider.h"
#include "ipupdate/update/formkind.h"
#include "ipupdate/update/protocolprovider.h"

namespace ipupdate {

ProviderKind *makeProviderKind(const ProviderChoice &choice, QObject *parent)
{
    switch (choice.protocol) {
    case Protocol::NicUpdate: return new ProtocolProvider(parent);
    case Protocol::Form: break;
    case Protocol::DnsHost: return new DnsHostProvider(choice, parent);
    }
    return makeFormProvider(parent);
}

} // namespace ipupdate
