#include "ipupdate/command/console.h"

#include "ipupdate/update/visibletext.h"

namespace ipupdate {
namespace {

// A text's own line breaks end its lines; every other control is shown, not obeyed, so that
// nothing a provider's page says can move the cursor, write the clipboard or cut a line short.
// Each line ends with its line break, whatever the text held.
std::function<void(const QString &)> lineWriter(std::FILE *stream)
{
    return [stream](const QString &text) {
        const QByteArray bytes = linesWithVisibleControls(text).toUtf8() + '\n';
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
        std::fflush(stream);
    };
}

} // namespace

Console Console::standard()
{
    return streams(stdout, stderr);
}

Console Console::streams(std::FILE *out, std::FILE *err)
{
    return {lineWriter(out), lineWriter(err)};
}

} // namespace ipupdate
