#include "ipupdate/command/console.h"

#include <cstdio>

namespace ipupdate {
namespace {

std::function<void(const QString &)> lineWriter(std::FILE *stream)
{
    return [stream](const QString &text) {
        std::fputs((text + QLatin1Char('\n')).toUtf8().constData(), stream);
        std::fflush(stream);
    };
}

} // namespace

Console Console::standard()
{
    return {lineWriter(stdout), lineWriter(stderr)};
}

} // namespace ipupdate
