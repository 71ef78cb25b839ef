#pragma once
// The paragraph dialog "Absatz": indents (cm), spacing before and after (pt), line spacing and
// alignment of the paragraphs under the cursor, read from and written to QTextBlockFormat.

#include <QDialog>

class QComboBox;
class QDoubleSpinBox;
class QTextBlockFormat;

struct ParagraphSettings
{
    enum class LineSpacing { Single, OneAndHalf, Double, AtLeast, Exactly, Multiple };

    double leftCm = 0;
    double rightCm = 0;
    double firstLineCm = 0;
    double beforePt = 0;
    double afterPt = 0;
    LineSpacing lineSpacing = LineSpacing::Single;
    double at = 0; // points for AtLeast / Exactly, lines for Multiple
    Qt::Alignment alignment = Qt::AlignLeft;

    static ParagraphSettings fromFormat(const QTextBlockFormat &format);
    // Sets indents, spacing, line height and alignment; keeps everything else of the format.
    void applyTo(QTextBlockFormat *format) const;
};

class ParagraphDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ParagraphDialog(QWidget *parent = nullptr);

    void setSettings(const ParagraphSettings &settings);
    ParagraphSettings settings() const;

private:
    void lineSpacingChosen();

    QDoubleSpinBox *m_left;
    QDoubleSpinBox *m_right;
    QDoubleSpinBox *m_firstLine;
    QDoubleSpinBox *m_before;
    QDoubleSpinBox *m_after;
    QComboBox *m_lineSpacing;
    QDoubleSpinBox *m_at;
    QComboBox *m_alignment;
    bool m_atInLines = false; // whether "an" counts lines (else points)
};
