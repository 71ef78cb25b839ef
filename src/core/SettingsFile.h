#pragma once
// The settings file OXNET-SQL-GENERATOR.MEM in the suite's MEMOS folder: the snippet list's
// item height (slider position) and the statement shown last, shared by every user.

#include <QString>

class SettingsFile
{
public:
    static constexpr int kDefaultSlider = 50;
    static constexpr int kDefaultAdtId = 1;

    struct Values
    {
        int sliderCodeList = kDefaultSlider; // SLIDER-CodeList
        int adtId = kDefaultAdtId;           // ADT_ID
        bool fileExisted = false;            // false: the caller keeps its own defaults
    };

    // "OXNET-SQL-GENERATOR.MEM"
    static QString fileName();

    // The file's path inside sPfadMemosLocal (which ends with a separator).
    static QString pathIn(const QString &memosFolder);

    // Reads both values; a missing key or one that is not a whole number gives its default.
    static Values read(const QString &path);

    // Replaces both values in place in an existing file (everything else stays), or creates the
    // file (never its folder). On failure returns false and sets *errorText to the user's message;
    // the old file stays whole.
    static bool write(const QString &path, int sliderCodeList, int adtId, QString *errorText);
};
