/*
 * Free functions that carry out the rich-text editor's commands on a QTextEdit: character toggles,
 * paragraph and tab-stop dialogs, find and replace, and inserting and resizing pictures. Commands
 * that change block formats go through forEachSelectedBlock, which visits each block the selection
 * touches inside one edit block. Character toggles ask selectionHas about the whole selection and
 * then merge a one-property format. Modal dialogs run through RichTextDialogRunner::exec, with the
 * given parent or else the editor's window. Pictures are stored as document image resources and
 * found again from the cursor with pictureCursor.
 */
#include "RichTextCommands.h"

#include "EditorDialogs.h"
#include "ParagraphDialog.h"
#include "PicturePropertiesDialog.h"
#include "RichTextDialogRunner.h"
#include "RichTextSearchDialog.h"
#include "RichTextUnits.h"
#include "TabStopDialog.h"
#include "UserPrompts.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDialog>
#include <QImageReader>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QUrl>
#include <QUuid>

#include <functional>

namespace RichTextCommands {

namespace {

// Calls `apply` with a cursor on each block the selection touches (the cursor's block without one).
void forEachSelectedBlock(QTextEdit *editor, const std::function<void(QTextCursor &)> &apply)
{
    QTextCursor cursor = editor->textCursor();
    QTextDocument *document = editor->document();
    // The last block is found before any change, by the selection's end; a selection ending right
    // at the start of a block still includes that block.
    const QTextBlock last = document->findBlock(cursor.selectionEnd());
    // One edit block makes all the per-block changes a single undo step.
    cursor.beginEditBlock();
    for (QTextBlock block = document->findBlock(cursor.selectionStart()); block.isValid(); block = block.next()) {
        QTextCursor at(block);
        apply(at);
        if (block == last)
            break;
    }
    cursor.endEditBlock();
}

// True when every character of the selection (or the typing format without one) has the property.
bool selectionHas(const QTextEdit *editor, const std::function<bool(const QTextCharFormat &)> &has)
{
    const QTextCursor cursor = editor->textCursor();
    // With no selection, the answer comes from the format that typing would use.
    if (!cursor.hasSelection())
        return has(editor->currentCharFormat());
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    for (QTextBlock block = editor->document()->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Only fragments that overlap [start, end) count; for a selection from 5 to 10, a
            // fragment covering 0 to 5 is skipped because 0 + 5 <= 5.
            if (fragment.position() + fragment.length() <= start || fragment.position() >= end)
                continue;
            if (!has(fragment.charFormat()))
                return false;
        }
    }
    return true;
}

QWidget *dialogParent(QTextEdit *editor, QWidget *parent)
{
    return parent ? parent : editor->window();
}

QSizeF naturalSize(const QTextDocument *document, const QTextImageFormat &format)
{
    const QImage image = qvariant_cast<QImage>(document->resource(QTextDocument::ImageResource, QUrl(format.name())));
    return image.isNull() ? QSizeF() : QSizeF(image.size());
}

} // namespace

void chooseFont(QTextEdit *editor, QWidget *parent)
{
    // The dialog starts from the cursor's character font; on accept, the chosen font is merged
    // into the selection, or into the typing format when nothing is selected.
    QFontDialog dialog(editor->currentCharFormat().font(), dialogParent(editor, parent));
    dialog.setWindowTitle(QStringLiteral("Schrift"));
    if (RichTextDialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    QTextCharFormat format;
    format.setFont(dialog.currentFont());
    editor->mergeCurrentCharFormat(format);
}

void toggleBullets(QTextEdit *editor)
{
    QTextCursor cursor = editor->textCursor();
    // The cursor's own block decides the direction: if it is not in a list, a disc list is created
    // at the cursor; otherwise every selected block is taken out of its list.
    if (!cursor.currentList()) {
        QTextListFormat list;
        list.setStyle(QTextListFormat::ListDisc);
        cursor.createList(list);
        return;
    }
    forEachSelectedBlock(editor, [](QTextCursor &at) {
        QTextBlock block = at.block();
        if (QTextList *list = block.textList()) {
            list->remove(block);
            QTextBlockFormat format = block.blockFormat();
            // Besides leaving its list, each block's indent is set to 0.
            format.setIndent(0);
            at.setBlockFormat(format);
        }
    });
}

void toggleBold(QTextEdit *editor)
{
    // Weights from DemiBold up count as bold; only a selection that is bold throughout turns to
    // Normal, so a mixed selection becomes Bold.
    const bool bold = selectionHas(editor, [](const QTextCharFormat &f) { return f.fontWeight() >= QFont::DemiBold; });
    QTextCharFormat format;
    format.setFontWeight(bold ? QFont::Normal : QFont::Bold);
    editor->mergeCurrentCharFormat(format);
}

void toggleItalic(QTextEdit *editor)
{
    // As with bold, a partly italic selection becomes wholly italic and only a fully italic one is
    // cleared.
    const bool italic = selectionHas(editor, [](const QTextCharFormat &f) { return f.fontItalic(); });
    QTextCharFormat format;
    format.setFontItalic(!italic);
    editor->mergeCurrentCharFormat(format);
}

void toggleUnderline(QTextEdit *editor)
{
    const bool underlined = selectionHas(editor, [](const QTextCharFormat &f) { return f.fontUnderline(); });
    QTextCharFormat format;
    format.setFontUnderline(!underlined);
    editor->mergeCurrentCharFormat(format);
}

void applyParagraph(QTextEdit *editor, const ParagraphSettings &settings)
{
    forEachSelectedBlock(editor, [&settings](QTextCursor &at) {
        // Starts from each block's own format, so applyTo changes only the paragraph settings and
        // keeps the rest of that block's format.
        QTextBlockFormat format = at.blockFormat();
        settings.applyTo(&format);
        at.setBlockFormat(format);
    });
}

bool editParagraph(QTextEdit *editor, QWidget *parent)
{
    ParagraphDialog dialog(dialogParent(editor, parent));
    // The dialog shows the cursor's block only, but the result is written to every selected block.
    dialog.setSettings(ParagraphSettings::fromFormat(editor->textCursor().blockFormat()));
    if (RichTextDialogRunner::exec(&dialog) != QDialog::Accepted)
        return false;
    applyParagraph(editor, dialog.settings());
    return true;
}

void applyTabs(QTextEdit *editor, const QList<double> &positionsCm)
{
    forEachSelectedBlock(editor, [&positionsCm](QTextCursor &at) {
        QTextBlockFormat format = at.blockFormat();
        // The new list replaces the old stops completely; a stop whose position is not in
        // `positionsCm` is dropped.
        const QList<QTextOption::Tab> old = format.tabPositions();
        QList<QTextOption::Tab> tabs;
        for (double cm : positionsCm) {
            QTextOption::Tab tab(RichTextUnits::cmToPixels(cm), QTextOption::LeftTab);
            // A stop that stays keeps its kind (right, centred, decimal).
            for (const QTextOption::Tab &was : old)
                if (std::abs(was.position - tab.position) < 0.5)
                    tab = QTextOption::Tab(tab.position, was.type, was.delimiter);
            tabs.append(tab);
        }
        format.setTabPositions(tabs);
        at.setBlockFormat(format);
    });
}

bool editTabs(QTextEdit *editor, QWidget *parent)
{
    TabStopDialog dialog(dialogParent(editor, parent));
    QList<double> positions;
    // The starting list comes from the cursor's block only and is converted from pixels to
    // centimetres.
    for (const QTextOption::Tab &tab : editor->textCursor().blockFormat().tabPositions())
        positions.append(RichTextUnits::pixelsToCm(tab.position));
    dialog.setPositions(positions);
    if (RichTextDialogRunner::exec(&dialog) != QDialog::Accepted)
        return false;
    applyTabs(editor, dialog.positions());
    return true;
}

void find(QTextEdit *editor, QWidget *parent)
{
    auto *dialog = RichTextSearchDialog::forEditor(editor, RichTextSearchDialog::Mode::Find, parent);
    const QString selected = editor->textCursor().selectedText();
    // A selection is offered as the search text first; without one, the last text searched in this
    // editor is used.
    dialog->setFindText(selected.isEmpty() ? RichTextSearch::lastText(editor) : selected);
    dialog->show();
    // show, raise and activateWindow bring the modeless dialog to the front and give it focus,
    // even when it is already open.
    dialog->raise();
    dialog->activateWindow();
}

void findNext(QTextEdit *editor, QWidget *parent)
{
    const QString text = RichTextSearch::lastText(editor);
    // With nothing searched yet there is no text to repeat, so the find dialog opens instead.
    if (text.isEmpty()) {
        find(editor, parent);
        return;
    }
    // Repeats the last search with its last options; a miss shows a message that names the text.
    if (!RichTextSearch::findNext(editor, text, RichTextSearch::lastOptions(editor)))
        RichTextDialogRunner::prompts()->showInformation(QStringLiteral("weitersuchen"),
            QStringLiteral("Der Text \"%1\" wurde nicht gefunden.").arg(text));
}

// Follows the same steps as find(), but opens the dialog in Replace mode.
void replace(QTextEdit *editor, QWidget *parent)
{
    auto *dialog = RichTextSearchDialog::forEditor(editor, RichTextSearchDialog::Mode::Replace, parent);
    const QString selected = editor->textCursor().selectedText();
    dialog->setFindText(selected.isEmpty() ? RichTextSearch::lastText(editor) : selected);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

bool insertPictureFile(QTextEdit *editor, const QString &path)
{
    QImageReader reader(path);
    // Auto-transform applies the orientation stored in the image file, so the picture is shown
    // upright.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return false;
    // A name of its own, so pictures already in the document keep theirs.
    const QString name = QStringLiteral("picture:%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    editor->document()->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    // The picture is first shown at its own size in pixels.
    format.setWidth(image.width());
    format.setHeight(image.height());
    editor->textCursor().insertImage(format);
    return true;
}

bool insertPicture(QTextEdit *editor, QWidget *parent)
{
    QWidget *owner = dialogParent(editor, parent);
    const QString path = RichTextDialogRunner::fileDialogs()->openFileName(owner,
        {QStringLiteral("Bilder (*.png *.jpg *.jpeg *.bmp *.gif)"), QStringLiteral("Alle Dateien (*)")});
    // An empty path means the file dialog was cancelled: no picture and no message.
    if (path.isEmpty())
        return false;
    if (insertPictureFile(editor, path))
        return true;
    RichTextDialogRunner::prompts()->showError(
        QStringLiteral("Die Datei \"%1\" enthält kein lesbares Bild.").arg(QDir::toNativeSeparators(path)));
    return false;
}

QTextCursor pictureCursor(const QTextEdit *editor)
{
    const QTextCursor cursor = editor->textCursor();
    QTextDocument *document = editor->document();
    // The picture itself when it is selected, else the one right before or after the cursor.
    QList<int> candidates;
    if (!cursor.hasSelection())
        candidates = {cursor.position() - 1, cursor.position()};
    else if (cursor.selectionEnd() - cursor.selectionStart() == 1)
        candidates = {cursor.selectionStart()};
    for (int at : std::as_const(candidates)) {
        // The last document character is the closing paragraph separator and is skipped; the
        // object character is checked before the format, since other objects use it too. For
        // example, with the cursor at 7 and nothing selected, 6 is tried before 7, so a picture
        // just before the cursor wins.
        if (at < 0 || at >= document->characterCount() - 1 || document->characterAt(at) != QChar::ObjectReplacementCharacter)
            continue;
        QTextCursor picture(document);
        picture.setPosition(at);
        picture.setPosition(at + 1, QTextCursor::KeepAnchor);
        // The returned cursor selects exactly the one picture character, so setCharFormat on it
        // changes only that picture.
        if (picture.charFormat().isImageFormat())
            return picture;
    }
    // A null cursor means there is no picture at the cursor; hasPictureAtCursor tests for this.
    return QTextCursor();
}

bool hasPictureAtCursor(const QTextEdit *editor)
{
    return !pictureCursor(editor).isNull();
}

void editPictureProperties(QTextEdit *editor, QWidget *parent)
{
    QTextCursor picture = pictureCursor(editor);
    if (picture.isNull())
        return;
    QTextImageFormat format = picture.charFormat().toImageFormat();
    const QSizeF natural = naturalSize(editor->document(), format);
    // A width or height that is unset (0) falls back to the picture's own size for that side.
    const QSizeF shown(format.width() > 0 ? format.width() : natural.width(),
                       format.height() > 0 ? format.height() : natural.height());
    PicturePropertiesDialog dialog(shown, natural, dialogParent(editor, parent));
    if (RichTextDialogRunner::exec(&dialog) != QDialog::Accepted)
        return;
    // Only width and height change; the name and so the stored image stay the same.
    format.setWidth(dialog.size().width());
    format.setHeight(dialog.size().height());
    picture.setCharFormat(format);
}

} // namespace RichTextCommands
