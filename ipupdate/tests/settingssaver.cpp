#include "ipupdate/settings/accountsettings.h"

#include <cstdio>
#include <cstdlib>

// Saves accounts into a settings file over and over, as Ostrand's confirm does, for
// scripts/settings-kill-loop.sh: accounts NAME1, NAME2, ..., each with its domain and password,
// COUNT of them (0: until killed).
int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: settings_saver FILE NAME COUNT\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const QString name = QString::fromLocal8Bit(argv[2]);
    const long count = std::strtol(argv[3], nullptr, 10);
    for (long i = 1; count == 0 || i <= count; ++i) {
        const QString who = name + QString::number(i);
        const ipupdate::SaveResult saved =
            ipupdate::AccountSettings{who, who + QStringLiteral(".example"), who + QStringLiteral("-pw")}.save(file);
        if (!saved.saved()) {
            std::fprintf(stderr, "settings_saver: save %ld of %s failed\n", i, argv[2]);
            return 1;
        }
    }
    return 0;
}
