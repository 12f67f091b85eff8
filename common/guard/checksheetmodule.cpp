// Finds and loads the sheet's module on the first print, and opens the sheet through it.
#include "common/guard/checksheet.h"

#include "common/messagebox.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace common {
namespace {

using OpenPreview = decltype(&desktrioOpenCheckSheetPreview);

// In the library folder of the program's own prefix, and nowhere else: a module found anywhere
// else could be anybody's. The build tree gives its programs and tests the same layout.
QString modulePath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../" CHECKSHEET_MODULE_INSTALLED));
}

// The module's entry point, loaded once and kept for the program's life; null, with the reason
// that names the path tried, when it could not be loaded.
OpenPreview openPreview(QString &reason)
{
    static QLibrary module;
    static OpenPreview entry = nullptr;
    if (entry)
        return entry;
    module.setFileName(modulePath());
    entry = reinterpret_cast<OpenPreview>(module.resolve("desktrioOpenCheckSheetPreview"));
    if (!entry)
        reason = module.errorString() + u'\n';
    return entry;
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
