#pragma once
// The settings file OXNET-SQL-GENERATOR.MEM in the suite's MEMOS folder: the snippet list's
// item height (slider position) and the statement shown last, shared by every user.

#include "Result.h"

#include <QString>

class SettingsFile
{
public:
    static constexpr int kDefaultSlider = 50;
    static constexpr qint64 kDefaultAdtId = 1;

    struct Values
    {
        qint64 sliderCodeList = kDefaultSlider; // SLIDER-CodeList
        qint64 adtId = kDefaultAdtId;           // ADT_ID, a 64-bit statement ID
        bool fileExisted = false;               // false: the caller keeps its own defaults
    };

    // "OXNET-SQL-GENERATOR.MEM"
    static QString fileName();

    // The file's path inside sPfadMemosLocal (which ends with a separator).
    static QString pathIn(const QString &memosFolder);

    // Reads both values; a missing file or key, or a value that is not a whole number, gives the
    // default. A file that is there but cannot be read (a FIFO, a device, too large) is an error.
    static Result<Values> read(const QString &path);

    // Replaces both values in place in an existing file (everything else stays), or creates the
    // file (never its folder). On failure the error is the user's message; the old file stays whole.
    static Status write(const QString &path, qint64 sliderCodeList, qint64 adtId);
};
