/*
 * Walks a document's words with the speller, keeping a cursor on the current misspelt word and
 * `m_position`, where the next search begins. next() resumes after the current selection, or after
 * a replacement, since replace() clears the selection and sets `m_position`. replace, ignoreAll
 * and addToPersonal act only while a word is selected. context and suggestions read the current
 * cursor.
 */
#include "SpellWalk.h"

#include "Speller.h"

#include <QTextBlock>
#include <QTextDocument>

namespace {
constexpr int kContextChars = 80;
}

SpellWalk::SpellWalk(QTextDocument *document, Speller *speller) : m_document(document), m_speller(speller) {}

bool SpellWalk::next()
{
    if (!m_document)
        return false;
    // Resuming at the selection's end keeps a skipped word from being found again.
    if (m_current.hasSelection())
        m_position = m_current.selectionEnd();
    for (QTextBlock block = m_document->findBlock(m_position); block.isValid(); block = block.next()) {
        const QString text = block.text();
        // Only the first block searched can contain `m_position`; for later blocks the difference
        // is negative and clamps to 0. Example: `m_position` 120 in a block starting at 100 passes
        // over words starting before offset 20.
        const int from = std::max(0, m_position - block.position());
        for (const SpellWord &w : SpellWords::split(text)) {
            if (w.start < from || m_speller->isCorrect(QStringView(text).sliced(w.start, w.length), w.dotAfter))
                continue;
            m_current = QTextCursor(m_document);
            m_current.setPosition(block.position() + w.start);
            m_current.setPosition(block.position() + w.start + w.length, QTextCursor::KeepAnchor);
            return true;
        }
    }
    // With no word left, the selection is dropped and the search is parked at the document end.
    m_current = QTextCursor();
    m_position = m_document->characterCount();
    return false;
}

QString SpellWalk::context(int *wordStart) const
{
    const QTextBlock block = m_current.block();
    const QString text = block.text();
    const int start = m_current.selectionStart() - block.position();
    // The window reaches up to kContextChars on each side, clipped to the paragraph. Example: a
    // 5-character word at offset 10 of a 200-character block gives from 0, to 95, wordStart 10.
    const int from = std::max(0, start - kContextChars);
    const int to = std::min(int(text.size()), start + int(word().size()) + kContextChars);
    if (wordStart)
        *wordStart = start - from;
    return text.mid(from, to - from);
}

QStringList SpellWalk::suggestions() const
{
    return m_current.hasSelection() ? m_speller->suggestions(word()) : QStringList();
}

void SpellWalk::replace(const QString &with)
{
    if (!m_current.hasSelection())
        return;
    m_current.beginEditBlock();
    m_current.insertText(with);
    m_current.endEditBlock();
    // After insertText the cursor sits at the end of the inserted text, so the replacement itself
    // is not checked again.
    m_position = m_current.position();
    m_current.clearSelection();
}

void SpellWalk::ignoreAll()
{
    if (m_current.hasSelection())
        m_speller->ignoreAll(word());
}

Status SpellWalk::addToPersonal()
{
    if (!m_current.hasSelection())
        return {};
    return m_speller->addToPersonal(word());
}
