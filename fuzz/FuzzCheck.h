#pragma once
// The one way a fuzz target reports a broken invariant: a message on stderr and an abort,
// so libFuzzer keeps the input that caused it.

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                                \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", what, __FILE__, __LINE__);      \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)

// Both sides as hex and as text, shown before a failing comparison of bytes.
inline void fuzzShowBytes(const char *label, const QByteArray &bytes)
{
    std::fprintf(stderr, "%s (%lld bytes): %s\n", label, static_cast<long long>(bytes.size()),
                 bytes.toHex(' ').constData());
}

inline void fuzzShowText(const char *label, const QString &text)
{
    fuzzShowBytes(label, text.toUtf8());
}
