/*
 * Turns a save's result into the text shown to the user about where the settings went. The text is
 * empty when the save succeeded and there is nothing to report. Otherwise it names the path with
 * native separators and, for the failures that have one, adds a reason.
 */
#include "ipupdate/settings/savenotice.h"

#include <QDir>

namespace ipupdate {
namespace {

// Why a save that failed left the file alone, when there is more to say than that it failed.
QString whyNotSaved(SaveFailure failure)
{
    // System, Unstorable and None add no reason.
    switch (failure) {
    case SaveFailure::TooLarge:
        return QStringLiteral("这个文件大于 1 MiB，不是设置文件，没有改动它。");
    case SaveFailure::Link:
        return QStringLiteral("它是一个链接，为了安全没有经它写入。");
    case SaveFailure::NotAFile:
        return QStringLiteral("它不是普通文件，没有改动它。");
    default:
        return {};
    }
}

} // namespace

QString saveNotice(const SaveResult &result, const QString &path)
{
    const QString place = QDir::toNativeSeparators(path);
    // Checked before saved(), so a save that also narrowed the file's rights still gets a notice.
    if (result.madePrivate) {
        return QStringLiteral("已经提交，设置已保存到 %1。这个文件存有密码，原来别人也能读，现在只有它的主人能读写。")
            .arg(place);
    }
    if (result.saved())
        return {};
    return QStringLiteral("已经提交，但设置没能保存到 %1。").arg(place) + whyNotSaved(result.failure);
}

QString providerUrlSaveNotice(const SaveResult &result, const QString &path)
{
    if (result.saved())
        return {};
    QString notice = QStringLiteral("提供商页面地址没能保存到 %1。").arg(QDir::toNativeSeparators(path))
                     + whyNotSaved(result.failure);
    // The system's text is added only when the failure is System and an error number was recorded;
    // qt_error_string gives that number's message.
    if (result.failure == SaveFailure::System && result.systemError != 0)
        notice += QStringLiteral("系统说：%1。").arg(qt_error_string(result.systemError));
    return notice;
}

} // namespace ipupdate
