#pragma once

#include <QString>

#include <cstdio>
#include <functional>

namespace ipupdate {

// Where the command line writes: its results to one stream, its errors to the other. Each call
// is one line; a text with line breaks is several.
struct Console {
    std::function<void(const QString &)> out;
    std::function<void(const QString &)> err;

    // Standard output and standard error, in UTF-8.
    static Console standard();
    // The same lines written to two other streams.
    static Console streams(std::FILE *out, std::FILE *err);
};

} // namespace ipupdate
