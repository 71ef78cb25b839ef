#pragma once
// Writes the description model as Rich Text Format that word processors and Windows rich-edit
// controls open as written: Windows-1252 with \uN for anything else, a font and a colour table,
// lists in the numbering form every reader knows, pictures as hex data.

#include "RtfDocument.h"

#include <QByteArray>

namespace Rtf {

QByteArray write(const Document &document);

} // namespace Rtf
