#pragma once

namespace ipupdate {

// What the providers ask of the unattended sends that follow an answer.
enum class NicRule {
    None,
    Stop, // send nothing more until the user has changed something
    Wait, // wait at least half an hour before the next send
};

} // namespace ipupdate
