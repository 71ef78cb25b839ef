/*
 * Marks each line of two texts as kept, removed or added. Lines equal at the start and at the end
 * are copied as kept. Only the middle parts go through a longest-common-subsequence table, and
 * that table is skipped when it would exceed kMaxCells.
 */
#include "LineDiff.h"

#include <vector>

namespace LineDiff {

namespace {
// Beyond this many cells the table would cost more than a preview is worth.
constexpr qsizetype kMaxCells = 4'000'000;
} // namespace

QStringList compare(const QStringList &oldLines, const QStringList &newLines)
{
    // Lines equal at both ends need no table.
    qsizetype head = 0;
    while (head < oldLines.size() && head < newLines.size() && oldLines[head] == newLines[head])
        ++head;
    qsizetype tail = 0;
    // The bound on tail keeps it from reusing lines already counted in head: for old [a, a] and
    // new [a], head is 1 and tail stays 0.
    while (tail < oldLines.size() - head && tail < newLines.size() - head
           && oldLines[oldLines.size() - 1 - tail] == newLines[newLines.size() - 1 - tail])
        ++tail;
    const qsizetype n = oldLines.size() - head - tail;
    const qsizetype m = newLines.size() - head - tail;

    QStringList out;
    for (qsizetype i = 0; i < head; ++i)
        out << QStringLiteral("  ") + oldLines[i];
    // A middle too large for the table, say 2000 old and 2000 new lines (over four million cells),
    // is shown as all removed, then all added.
    if ((n + 1) * (m + 1) > kMaxCells) {
        for (qsizetype i = 0; i < n; ++i)
            out << QStringLiteral("- ") + oldLines[head + i];
        for (qsizetype j = 0; j < m; ++j)
            out << QStringLiteral("+ ") + newLines[head + j];
    } else {
        // Longest common subsequence of the middle parts, read forwards.
        std::vector<int> lcs(size_t((n + 1) * (m + 1)), 0);
        auto at = [m](qsizetype i, qsizetype j) { return size_t(i * (m + 1) + j); };
        // lcs(i, j) holds the common length of the suffixes starting at i and j, so the table is
        // filled from the end backwards.
        for (qsizetype i = n - 1; i >= 0; --i)
            for (qsizetype j = m - 1; j >= 0; --j)
                lcs[at(i, j)] = oldLines[head + i] == newLines[head + j]
                                    ? lcs[at(i + 1, j + 1)] + 1
                                    : std::max(lcs[at(i + 1, j)], lcs[at(i, j + 1)]);
        qsizetype i = 0;
        qsizetype j = 0;
        while (i < n || j < m) {
            if (i < n && j < m && oldLines[head + i] == newLines[head + j]) {
                out << QStringLiteral("  ") + oldLines[head + i];
                ++i;
                ++j;
            } else if (i < n && (j == m || lcs[at(i + 1, j)] >= lcs[at(i, j + 1)])) {
                out << QStringLiteral("- ") + oldLines[head + i];
                ++i;
            } else {
                out << QStringLiteral("+ ") + newLines[head + j];
                ++j;
            }
        }
    }
    for (qsizetype k = oldLines.size() - tail; k < oldLines.size(); ++k)
        out << QStringLiteral("  ") + oldLines[k];
    return out;
}

} // namespace LineDiff
