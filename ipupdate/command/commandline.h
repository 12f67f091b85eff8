#pragma once

#include "ipupdate/command/updatecommand.h"

#include <QStringList>

#include <optional>

namespace ipupdate {

// What the arguments of a start from the command line ask for.
struct CommandLine {
    enum class Action { Update, Watch, Help, Version, Refused };
    Action action = Action::Refused;
    UpdateOptions options;
    // The help or version text, or why the arguments were refused.
    QString text;
};

// Reads the arguments, the program's name first, all of them: the toolkit sees none of a start
// from the command line, and its own options are refused like any other unknown one.
CommandLine parseCommandLine(const QStringList &arguments);

// Runs what the arguments ask for without any window, writing to standard output and standard
// error, and returns the program's exit code: that of the update, 0 for help and version,
// UpdateCannotStart for arguments refused and for an update that root would run without the
// browser engine's sandbox.
int runCommandLine(const QStringList &arguments);

// For a start without arguments, before the toolkit starts: when root would run the window
// without the browser engine's sandbox, says why on standard error and gives the exit code;
// nothing when the window may start.
std::optional<int> refuseWindowStart();

} // namespace ipupdate
