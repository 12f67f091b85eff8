#pragma once

#include <QString>

#include <functional>

namespace ipupdate {

// Where the command line writes: its results to one stream, its errors to the other. Each call
// is one line.
struct Console {
    std::function<void(const QString &)> out;
    std::function<void(const QString &)> err;

    // Standard output and standard error, in UTF-8.
    static Console standard();
};

} // namespace ipupdate
