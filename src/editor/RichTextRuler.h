#pragma once
// The ruler above the rich-text editor: centimetres from the text's left edge, the current
// paragraph's indents (left, first line, right) and its tab stops.

#include <QPointer>
#include <QWidget>

class QTextEdit;

class RichTextRuler : public QWidget
{
    Q_OBJECT

public:
    explicit RichTextRuler(QTextEdit *editor, QWidget *parent = nullptr);

    QSize sizeHint() const override;

    // Where the text's left edge (0 cm) lies in the ruler, in pixels.
    double originX() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QTextEdit> m_editor;
};
