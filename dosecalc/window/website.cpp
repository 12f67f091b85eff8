/*
 * Reads the credited web address as UTF-16 text and passes it to the desktop opener with the verb
 * "open".
 */
#include "dosecalc/window/website.h"

#include "common/credits.h"
#include "common/desktop.h"

namespace dosecalc {

QString authorWebSite()
{
    return QString::fromUtf16(common::credits::authorWeb);
}

void openAuthorWebSite()
{
    common::desktopOpener().open(authorWebSite(), QStringLiteral("open"));
}

} // namespace dosecalc
