#pragma once
// Splits SQL text into the highlighting elements (key words, quoted text, symbols, comments, numbers).
// One byte-level scanner serves the editor's styler and every other place that colours SQL.

#include <QList>
#include <QStringList>
#include <QStringView>

#include <array>
#include <string_view>

namespace SqlTokenizer {

// The values double as the styler's style numbers, so a scanned buffer goes to the editor as is.
enum class Element : unsigned char {
    Default = 0,      // outside every element: the control's own colours
    KeyWord = 1,      // "SQL Standard Default"
    DoubleQuoted = 2, // "Double Quote"
    Symbol = 3,       // "Symbols Delimiters"
    SingleQuoted = 4, // "Textfelder"
    Comment = 5,
    Number = 6,
};
inline constexpr int ElementCount = 7;

// What one line hands on to the next: only an open "/*" comment carries over.
enum class LineState : int { Normal = 0, InBlockComment = 1 };

// A stretch of text in one element; start and length in the units of the scanned text.
struct Run {
    qsizetype start = 0;
    qsizetype length = 0;
    Element element = Element::Default;
    friend bool operator==(const Run &, const Run &) = default;
};

inline constexpr std::array<std::string_view, 96> KeyWords = {
    "add", "all", "alter", "and", "any", "as", "asc", "avg", "begin", "between", "break", "by",
    "case", "cast", "close", "column", "commit", "constraint", "continue", "convert", "count",
    "create", "day", "deallocate", "declare", "default", "delete", "desc", "distinct", "do",
    "drop", "else", "end", "exec", "execute", "exists", "extract", "false", "fetch", "for",
    "from", "grant", "group", "having", "if", "in", "index", "inner", "insert", "into", "is",
    "join", "key", "left", "like", "max", "min", "month", "not", "null", "on", "open", "or",
    "order", "outer", "output", "primary", "proc", "procedure", "repeat", "return", "revoke",
    "right", "rollback", "select", "set", "sql", "substring", "sum", "table", "then", "to",
    "trans", "transaction", "true", "union", "unique", "until", "update", "user", "values",
    "view", "when", "where", "while", "year",
};

// The auto-completion list as the window was designed, before the key words are appended.
inline constexpr std::array<std::string_view, 97> CompletionWords = {
    "absolute", "abstract", "and", "array", "as", "asm", "assembler", "automated", "begin",
    "break", "case", "cdecl", "class", "commit", "const", "constructor", "continue", "default",
    "deprecated", "destructor", "dispid", "dispinterface", "div", "do", "downto", "dynamic",
    "else", "end", "except", "exports", "external", "far", "file", "finalise", "finally", "for",
    "forward", "function", "if", "implementation", "in", "inherited", "initialise", "inline",
    "interface", "is", "label", "library", "message", "mod", "near", "nil", "not", "object", "of",
    "or", "out", "overload", "override", "packed", "pascal", "platform", "private", "procedure",
    "program", "property", "protected", "public", "published", "raise", "record", "register",
    "reintroduce", "repeat", "resourcestring", "safecall", "select", "set", "shl", "shr",
    "stdcall", "stored", "string", "then", "threadvar", "to", "try", "type", "unit", "until",
    "uses", "values", "var", "virtual", "while", "with", "xor",
};

QStringList keyWordList();
QStringList completionWordList();

// True for one of the 96 key words, letter case ignored (ASCII letters only).
bool isKeyWord(std::string_view word);

// Scans the first line of the UTF-8 bytes [text, text + length): writes one element per byte
// into styles, line break included (always Default), and returns the state after the line.
// *consumed receives the bytes of that line with its break (CR, LF or CR LF); without a break
// the whole range is one line.
LineState scanLine(const char *text, qsizetype length, LineState in, unsigned char *styles,
                   qsizetype *consumed);

// The runs of UTF-8 bytes, usually one line; line breaks inside carry the state on as an editor
// would. Adjacent bytes of one element form one run. *out receives the state after the last line.
QList<Run> byteRuns(const char *text, qsizetype length, LineState in, LineState *out = nullptr);

// The same for text, positions in UTF-16 units (what QString and QTextLayout count).
QList<Run> lineRuns(QStringView line, LineState in, LineState *out = nullptr);

} // namespace SqlTokenizer
