#include "ipupdate/engine/engineload.h"

#include "ipupdate/command/console.h"
#include "ipupdate/command/updatecommand.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace ipupdate {

QString engineModulePath()
{
    // Read before any application exists: the kernel's link to this program's file.
    const QString programDir = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath();
    return QDir::cleanPath(programDir + QStringLiteral("/../" OSTRAND_ENGINE_MODULE_INSTALLED));
}

int runInEngine(const char *entry, int argc, char **argv)
{
    using Entry = int (*)(int, char **);
    const QString path = engineModulePath();
    // Kept loaded to the end: the engine's objects live until the program ends.
    QLibrary module(path);
    const auto run = reinterpret_cast<Entry>(module.resolve(entry));
    if (!run) {
        const QString shown = QDir::toNativeSeparators(path);
        Console::standard().err(QFileInfo::exists(path)
                                    ? QStringLiteral("无法开始：窗口和网页表单所需的组件 %1 载入失败：%2").arg(shown, module.errorString())
                                    : QStringLiteral("无法开始：找不到窗口和网页表单所需的组件 %1。").arg(shown));
        return UpdateCannotStart;
    }
    return run(argc, argv);
}

} // namespace ipupdate
