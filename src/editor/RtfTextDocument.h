#pragma once
// Moves descriptions between the RTF document model and the QTextDocument the description editor
// shows, and so reads and writes a QTextDocument as Rich Text Format.

#include "RtfDocument.h"

#include <QByteArray>
#include <QByteArrayView>

class QTextDocument;

namespace RtfTextDocument {

// Replaces the content of the document with the model. Pictures Qt cannot decode are left out.
void fill(QTextDocument *document, const Rtf::Document &model);

// The document's content as the model; pictures become PNG.
Rtf::Document toModel(const QTextDocument &document);

// RTF (or plain text) into the document.
void load(QTextDocument *document, QByteArrayView bytes);

// The document as RTF.
QByteArray save(const QTextDocument &document);

} // namespace RtfTextDocument
