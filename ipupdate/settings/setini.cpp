/*
 * Reads and saves settings by joining the INI byte helpers with a SettingsFileSave. ReadSetting
 * looks a key up in the file's bytes. writeSettings checks that every text can be stored before
 * touching the file, then holds one SettingsFileSave through the whole read, change and replace.
 * WriteSetting is writeSettings of a single key.
 */
#include "ipupdate/settings/setini.h"

#include <algorithm>
#include <cerrno>

namespace ipupdate {
namespace {

// Read at once, while errno still holds the failed call's reason.
SaveResult failed(SaveFailure failure)
{
    // errno is taken only for System failures; every other kind carries 0, so a caller shows a
    // system reason only when one exists.
    return {failure, false, failure == SaveFailure::System ? errno : 0};
}

} // namespace

QString ReadSetting(const QString &section, const QString &key, const QString &file)
{
    const auto bytes = readSettingsFile(file);
    return bytes ? readSettingFromBytes(*bytes, section, key) : QString();
}

SaveResult writeSettings(const QString &section, const QList<Setting> &settings, const QString &file)
{
    // Texts that cannot be stored are refused before the file is touched.
    if (!withSettings({}, section, settings))
        return {SaveFailure::Unstorable};
    SettingsFileSave save(file);
    if (save.failure() != SaveFailure::None)
        return failed(save.failure());
    const QByteArray contents = *withSettings(save.contents(), section, settings);
    // Only a non-empty secret counts, so saving an empty password never forces the file to
    // owner-only.
    const bool holdsSecret = std::any_of(settings.begin(), settings.end(),
                                         [](const Setting &setting) { return setting.secret && !setting.value.isEmpty(); });
    const bool makePrivate = holdsSecret && save.readableByOthers();
    // An existing file whose bytes would not change is left alone and counts as saved, unless it
    // must become owner-only. A missing file always goes on to replace, even when the new contents
    // are empty.
    if (save.existed() && contents == save.contents() && !makePrivate)
        return {};
    const SaveFailure failure = save.replace(contents, makePrivate);
    if (failure != SaveFailure::None)
        return failed(failure);
    return {failure, makePrivate};
}

bool WriteSetting(const QString &section, const QString &key, const QString &value, const QString &file)
{
    return writeSettings(section, {{key, value}}, file).saved();
}

} // namespace ipupdate
