#pragma once

#include <QString>

namespace ipupdate {

// The line that says the internet cannot reach `address`, a local or reserved address, and how
// to have the public one registered instead.
QString notPublicWarning(const QString &address);

} // namespace ipupdate
