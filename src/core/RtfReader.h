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

// The visible text of the bytes, each paragraph ended by '\n'.
QString plainText(QByteArrayView bytes);

} // namespace Rtf
