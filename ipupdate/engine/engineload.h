#pragma once

#include <QString>

namespace ipupdate {

// Where the light program looks for the engine module: in the library folder of its own prefix,
// and nowhere else, as the calculators find their print module.
QString engineModulePath();

// Opens the engine module and runs its entry `entry` (enginemodule.h) with the program's
// arguments, returning its exit code. A module that cannot be opened is said on standard error
// with the path tried, and ends the start with UpdateCannotStart.
int runInEngine(const char *entry, int argc, char **argv);

} // namespace ipupdate
