#pragma once
// Reads Rich Text Format bytes (from rich-edit controls, word processors and our own writer) into
// the description model. Anything that is not RTF is read as plain text. Malformed input never
// fails: the reader takes what it can, in one pass, with bounded nesting.

#include "RtfDocument.h"

#include <QByteArrayView>

namespace Rtf {

// True when the bytes start (after a UTF-8 byte-order mark and blanks) with "{\rtf".
bool isRtf(QByteArrayView bytes);

// RTF read into the model; other bytes are plain text (Windows-1252 unless a byte-order mark
// says UTF-8 or UTF-16), one paragraph per line.
Document read(QByteArrayView bytes);

enum class TextMode {
    // What the description editor shows: the document's group, each paragraph ended by '\n';
    // bytes that are no RTF are lines of plain text.
    Document,
    // What a user may have put into a stored description and a search must find: text after the
    // document's closing brace is read on, raw 8-bit text that is valid UTF-8 is read as UTF-8,
    // a line break stands only where a paragraph ends; bytes that are no RTF are taken whole.
    Description,
};

// The visible text of the bytes.
QString plainText(QByteArrayView bytes, TextMode mode = TextMode::Document);

} // namespace Rtf
