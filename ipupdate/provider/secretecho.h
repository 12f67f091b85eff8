#pragma once

#include <QString>

namespace ipupdate {

// Whether `text` holds `secret` in any form that a reader could turn back into it: in another
// case, in another Unicode form (decomposed, full-width), percent-encoded (in UTF-8 or GBK), as
// HTML character references, or with blanks in between; also several of these over each other.
// A secret of nothing but blanks is never found.
bool repeatsSecret(const QString &text, const QString &secret);

} // namespace ipupdate
