#pragma once
// Paints one snippet block as a rounded box: a gradient fill, the caption bar and the code lines
// highlighted like the SQL editor. Every row has the same height, set by the list.

#include <QStyledItemDelegate>

class QsciLexer;

class SnippetDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit SnippetDelegate(QObject *parent = nullptr);

    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height) { m_rowHeight = height; }
    // The editor's highlighting scheme; null paints the code in the text colour.
    void setStyler(const QsciLexer *styler) { m_styler = styler; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    static constexpr int CodeIndent = 5;

private:
    int m_rowHeight = 100;
    const QsciLexer *m_styler = nullptr;
};
