// Finds and loads the sheet's module on the first print, and opens the sheet through it.
#include "common/guard/checksheet.h"

#include "common/messagebox.h"

#include <QCoreApplication>
#include <QLibrary>

namespace common {
namespace {

using OpenPreview = decltype(&desktrioOpenCheckSheetPreview);

// Beside an installed program, in the library folder of the same prefix; then where the build
// put it, for the programs and tests run from the build tree. Both paths are set by the build.
QStringList modulePaths()
{
    return {QCoreApplication::applicationDirPath() + QStringLiteral("/../" CHECKSHEET_MODULE_INSTALLED),
            QStringLiteral(CHECKSHEET_MODULE_BUILT)};
}

// The module's entry point, loaded once and kept for the program's life; null, with the reason,
// when no module could be loaded.
OpenPreview openPreview(QString &reason)
{
    static QLibrary module;
    static OpenPreview entry = nullptr;
    if (entry)
        return entry;
    for (const QString &path : modulePaths()) {
        module.setFileName(path);
        entry = reinterpret_cast<OpenPreview>(module.resolve("desktrioOpenCheckSheetPreview"));
        if (entry)
            return entry;
        reason += module.errorString() + u'\n';
    }
    return nullptr;
}

} // namespace

void openCheckSheetPreview(QWidget *parent, const Working &working, const QDateTime &when)
{
    QString reason;
    const OpenPreview open = openPreview(reason);
    if (!open) {
        showMessage(parent, QStringLiteral("无法打开打印预览：打印组件未能载入。\n") + reason, MessageIcon::Warning);
        return;
    }
    open(parent,
         {(working.program + u' ' + working.panel).trimmed(), recordHeading(working, when), recordSections(working)});
}

} // namespace common
