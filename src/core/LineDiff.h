#pragma once
// A line-by-line comparison of two texts for showing a change: each line of the result starts
// with "  " (kept), "- " (only in the old text) or "+ " (only in the new text).

#include <QStringList>

namespace LineDiff {

QStringList compare(const QStringList &oldLines, const QStringList &newLines);

} // namespace LineDiff
