/*
 * Stores two whole numbers in one section of an INI-style file through IniFile. read reports a
 * missing file as fileExisted false with the defaults, and fails only when the file exists but
 * cannot be read. write merges into the existing file so its other entries stay, and leaves an
 * unreadable file untouched.
 */
#include "SettingsFile.h"

#include "IniFile.h"

#include <QFileInfo>

namespace {

const QString kSection = QStringLiteral("AlleUser");
const QString kSliderKey = QStringLiteral("SLIDER-CodeList");
const QString kAdtIdKey = QStringLiteral("ADT_ID");

} // namespace

QString SettingsFile::fileName()
{
    return QStringLiteral("OXNET-SQL-GENERATOR.MEM");
}

QString SettingsFile::pathIn(const QString &memosFolder)
{
    // No separator is inserted here, so the folder must already end with one.
    return memosFolder + fileName();
}

Result<SettingsFile::Values> SettingsFile::read(const QString &path)
{
    Values values;
    values.fileExisted = QFileInfo::exists(path);
    if (!values.fileExisted)
        return values;
    const Result<IniFile> ini = IniFile::readFile(path);
    if (!ini)
        return errorResult(QStringLiteral("Datei %1 kann nicht gelesen werden. %2").arg(path, ini.error()));
    values.sliderCodeList = ini->intValue(kSection, kSliderKey, kDefaultSlider);
    values.adtId = ini->intValue(kSection, kAdtIdKey, kDefaultAdtId);
    return values;
}

Status SettingsFile::write(const QString &path, qint64 sliderCodeList, qint64 adtId)
{
    IniFile ini;
    Status written;
    // An existing file we cannot read is left alone rather than replaced by our two lines.
    if (QFileInfo::exists(path)) {
        Result<IniFile> existing = IniFile::readFile(path);
        if (existing)
            ini = std::move(*existing);
        else
            written = errorResult(existing.error());
    }
    if (written) {
        ini.setValue(kSection, kSliderKey, QString::number(sliderCodeList));
        ini.setValue(kSection, kAdtIdKey, QString::number(adtId));
        written = ini.save(path);
    }
    // A read failure and a save failure both end in this message, which does not pass on IniFile's
    // detail.
    if (!written)
        return errorResult(QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
    return {};
}
