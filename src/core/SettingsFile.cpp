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
    return memosFolder + fileName();
}

SettingsFile::Values SettingsFile::read(const QString &path)
{
    Values values;
    values.fileExisted = QFileInfo::exists(path);
    if (!values.fileExisted)
        return values;
    // A file that exists but cannot be read gives the defaults, as a missing key would.
    IniFile ini;
    ini.load(path);
    values.sliderCodeList = ini.intValue(kSection, kSliderKey, kDefaultSlider);
    values.adtId = ini.intValue(kSection, kAdtIdKey, kDefaultAdtId);
    return values;
}

bool SettingsFile::write(const QString &path, int sliderCodeList, int adtId, QString *errorText)
{
    IniFile ini;
    bool ok = true;
    // An existing file we cannot read is left alone rather than replaced by our two lines.
    if (QFileInfo::exists(path))
        ok = ini.load(path);
    if (ok) {
        ini.setValue(kSection, kSliderKey, QString::number(sliderCodeList));
        ini.setValue(kSection, kAdtIdKey, QString::number(adtId));
        ok = ini.save(path);
    }
    if (!ok && errorText)
        *errorText = QStringLiteral("In %1 kann nicht geschrieben werden").arg(path);
    return ok;
}
