#pragma once
// AdvCodeList1, the snippet list beside the SQL editor: one painted box per snippet block of a
// SnippetModel, all rows of one height. Rows drag out as snippets, anything dropped on the list
// is reported with its source, and the Delete key removes the selected block at once.

#include "SnippetBlock.h"

#include <QListView>

class QsciLexer;
class SnippetDelegate;
class SnippetModel;

class SnippetList : public QListView
{
    Q_OBJECT

public:
    explicit SnippetList(QWidget *parent = nullptr);

    void setBlocks(SnippetModel *blocks);
    SnippetModel *blocks() const { return m_blocks; }
    void setStyler(const QsciLexer *styler);

    int rowHeight() const;
    // A height that is not positive or equals the current one changes nothing.
    void setRowHeight(int height);

    // The selected row, -1 for none.
    int selectedIndex() const;

    // What a row drag carries: only its origin, so no other program takes it as text.
    QMimeData *dragMimeData() const;

    // The block a drop of the editor's lines adds: a first line holding "//" is the caption
    // without its first "//", the rest the code; otherwise "unbenannt" and every line.
    static SnippetBlock blockFromLines(const QStringList &lines);
    // The text a block inserts into the editor: "// " + trimmed caption + CR LF + trimmed code.
    static QString insertionText(const SnippetBlock &block);

Q_SIGNALS:
    // Something was dropped on the list; `source` is the widget it came from, null when unknown.
    void dropped(QObject *source);

protected:
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    QPoint m_pressPoint;
    bool m_pressedOnRow = false;
    SnippetModel *m_blocks = nullptr;
    SnippetDelegate *m_delegate = nullptr;
};
