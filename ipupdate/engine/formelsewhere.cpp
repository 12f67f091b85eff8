// The light program's Form row: the page's form runs in the engine module, chosen at the start
// from the settings (main.cpp). A run that meets it here found the settings changed since then.
#include "ipupdate/update/formkind.h"

#include "ipupdate/command/console.h"
#include "ipupdate/command/updatecommand.h"

#include <cstdlib>

namespace ipupdate {

ProviderKind *makeFormProvider(QObject *)
{
    Console::standard().err(QStringLiteral("设置刚改成了网页表单方式，这次没有提交：请再运行一次。"));
    std::_Exit(UpdateCannotStart);
}

} // namespace ipupdate
