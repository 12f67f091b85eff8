#pragma once

#include <QCoreApplication>
#include <QString>

namespace ipupdate::testing {

// A folder for a copy of the program, beside the test's own folder, whose library folder holds the
// engine module as an installed program's prefix does: a copy elsewhere finds no module.
inline QString programFolderTemplate()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../program-XXXXXX");
}

} // namespace ipupdate::testing
