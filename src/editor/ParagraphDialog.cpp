/*
 * Converts paragraph formatting between QTextBlockFormat, which keeps lengths in pixels and line
 * height as a percentage or a length, and ParagraphSettings, which keeps centimetres, points and a
 * line-spacing kind. It does the conversion through RichTextUnits. ParagraphDialog only shows and
 * edits a ParagraphSettings: setSettings fills the controls and settings() reads them back. The
 * spacing list and the alignment list are tied to ParagraphSettings::LineSpacing and kAlignments
 * by position. lineSpacingChosen keeps the "an" field's enabled state, unit and starting value in
 * step with the chosen spacing.
 */
#include "ParagraphDialog.h"

#include "DialogControls.h"

#include "RichTextUnits.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBlockFormat>
#include <QVBoxLayout>

using namespace RichTextUnits;

namespace {

// Alignment choices in the order of the "Ausrichtung" list.
constexpr Qt::Alignment kAlignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify};

QDoubleSpinBox *spinBox(const char *name, double min, double max, const QString &suffix, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    // Every measure shows two decimals; each caller sets its own range and unit suffix.
    box->setObjectName(QLatin1String(name));
    box->setRange(min, max);
    box->setDecimals(2);
    box->setSuffix(suffix);
    return box;
}

// A form row whose label carries the field's hint as well.
void addRow(QFormLayout *form, const QString &label, QWidget *field, const QString &hint = QString())
{
    // The hint goes on the label and the field alike, so hovering over either one shows it.
    auto *text = new QLabel(label);
    text->setBuddy(field);
    if (!hint.isEmpty()) {
        field->setToolTip(hint);
        text->setToolTip(hint);
    }
    form->addRow(text, field);
}

} // namespace

ParagraphSettings ParagraphSettings::fromFormat(const QTextBlockFormat &format)
{
    ParagraphSettings s;
    s.leftCm = pixelsToCm(format.leftMargin());
    s.rightCm = pixelsToCm(format.rightMargin());
    s.firstLineCm = pixelsToCm(format.textIndent());
    s.beforePt = pixelsToPt(format.topMargin());
    s.afterPt = pixelsToPt(format.bottomMargin());
    // Line heights are only mapped back for the three height types below; any other type leaves
    // the default single spacing.
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // A proportional 100 % is plain single spacing, and 150 % and 200 % have kinds of their
        // own; any other value becomes Multiple in lines, so 120 % reads back as Multiple with at
        // = 1.2.
        if (qFuzzyCompare(format.lineHeight(), 150.0))
            s.lineSpacing = LineSpacing::OneAndHalf;
        else if (qFuzzyCompare(format.lineHeight(), 200.0))
            s.lineSpacing = LineSpacing::Double;
        else if (!qFuzzyCompare(format.lineHeight(), 100.0)) {
            s.lineSpacing = LineSpacing::Multiple;
            s.at = format.lineHeight() / 100.0;
        }
        break;
    case QTextBlockFormat::MinimumHeight:
        s.lineSpacing = LineSpacing::AtLeast;
        // Minimum and fixed heights are lengths in pixels, shown to the user in points.
        s.at = pixelsToPt(format.lineHeight());
        break;
    case QTextBlockFormat::FixedHeight:
        s.lineSpacing = LineSpacing::Exactly;
        s.at = pixelsToPt(format.lineHeight());
        break;
    default: break;
    }
    const Qt::Alignment h = format.alignment() & Qt::AlignHorizontal_Mask;
    // Justify is tested first, then centre, then right or trailing, and the first match wins;
    // anything else, including no horizontal flag, keeps the default AlignLeft.
    if (h & Qt::AlignJustify)
        s.alignment = Qt::AlignJustify;
    else if (h & Qt::AlignHCenter)
        s.alignment = Qt::AlignHCenter;
    else if (h & (Qt::AlignRight | Qt::AlignTrailing))
        s.alignment = Qt::AlignRight;
    return s;
}

void ParagraphSettings::applyTo(QTextBlockFormat *format) const
{
    format->setLeftMargin(cmToPixels(leftCm));
    format->setRightMargin(cmToPixels(rightCm));
    format->setTextIndent(cmToPixels(firstLineCm));
    format->setTopMargin(ptToPixels(beforePt));
    format->setBottomMargin(ptToPixels(afterPt));
    // A measure of nothing would fold the lines onto each other: that is single spacing.
    const LineSpacing kind = (lineSpacing >= LineSpacing::AtLeast && at <= 0) ? LineSpacing::Single : lineSpacing;
    switch (kind) {
    case LineSpacing::Single: format->setLineHeight(100, QTextBlockFormat::SingleHeight); break;
    case LineSpacing::OneAndHalf: format->setLineHeight(150, QTextBlockFormat::ProportionalHeight); break;
    case LineSpacing::Double: format->setLineHeight(200, QTextBlockFormat::ProportionalHeight); break;
    case LineSpacing::AtLeast: format->setLineHeight(ptToPixels(at), QTextBlockFormat::MinimumHeight); break;
    case LineSpacing::Exactly: format->setLineHeight(ptToPixels(at), QTextBlockFormat::FixedHeight); break;
    // Multiple turns lines back into a percentage: at = 1.2 gives a proportional 120.
    case LineSpacing::Multiple: format->setLineHeight(at * 100.0, QTextBlockFormat::ProportionalHeight); break;
    }
    // Writes one of the four kAlignments values, which replaces any vertical flags the alignment
    // already had.
    format->setAlignment(alignment);
}

ParagraphDialog::ParagraphDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ParagraphDialog"));
    setWindowTitle(QStringLiteral("Absatz"));

    auto *indents = new QGroupBox(QStringLiteral("einrücken"), this);
    indents->setObjectName(QStringLiteral("GroupEinruecken"));
    auto *indentForm = new QFormLayout(indents);
    m_left = spinBox("EditLinks", 0, 50, QStringLiteral(" cm"), indents);
    m_right = spinBox("EditRechts", 0, 50, QStringLiteral(" cm"), indents);
    // The first line may go below zero, which gives a hanging indent to the left of the
    // paragraph's margin.
    m_firstLine = spinBox("EditErsteZeile", -50, 50, QStringLiteral(" cm"), indents);
    addRow(indentForm, QStringLiteral("Links"), m_left, QStringLiteral("nach Links einrücken"));
    addRow(indentForm, QStringLiteral("rechts"), m_right, QStringLiteral("Rechts einrücken"));
    addRow(indentForm, QStringLiteral("Erste Zeile"), m_firstLine, QStringLiteral("1.Zeile Absatzeinrückung"));

    auto *spacing = new QGroupBox(QStringLiteral("Leerschritt"), this);
    spacing->setObjectName(QStringLiteral("GroupLeerschritt"));
    auto *spacingForm = new QFormLayout(spacing);
    m_before = spinBox("EditDavor", 0, 1584, QStringLiteral(" pt"), spacing);
    m_after = spinBox("EditDanach", 0, 1584, QStringLiteral(" pt"), spacing);
    m_lineSpacing = new QComboBox(spacing);
    m_lineSpacing->setObjectName(QStringLiteral("ComboZeilenAbstand"));
    // The order must match ParagraphSettings::LineSpacing, because setSettings and settings()
    // convert between list index and enum value directly.
    m_lineSpacing->addItems({QStringLiteral("Einfach"), QStringLiteral("1,5 Zeilen"), QStringLiteral("Doppelt"),
                             QStringLiteral("Mindestens"), QStringLiteral("Genau"), QStringLiteral("Mehrfach")});
    m_at = spinBox("EditAn", 0, 1584, QString(), spacing);
    addRow(spacingForm, QStringLiteral("davor"), m_before);
    addRow(spacingForm, QStringLiteral("danach"), m_after);
    addRow(spacingForm, QStringLiteral("Zeilen Abstand"), m_lineSpacing);
    addRow(spacingForm, QStringLiteral("an"), m_at);

    auto *alignForm = new QFormLayout;
    m_alignment = new QComboBox(this);
    m_alignment->setObjectName(QStringLiteral("ComboAusrichtung"));
    // The order matches kAlignments, which maps between list index and alignment.
    m_alignment->addItems({QStringLiteral("Links"), QStringLiteral("Rechts"), QStringLiteral("Zentrieren"),
                           QStringLiteral("Justify")});
    addRow(alignForm, QStringLiteral("Ausrichtung"), m_alignment, QStringLiteral("Ändert die Ausrichtung des Absatzes"));

    QDialogButtonBox *buttons = DialogControls::okCancel(this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(indents);
    layout->addWidget(spacing);
    layout->addLayout(alignForm);
    layout->addWidget(buttons);

    // Connected after the items are added, so filling the list does not run the handler; the
    // direct call then sets up "an" for the first item, Einfach, which disables it.
    connect(m_lineSpacing, &QComboBox::currentIndexChanged, this, &ParagraphDialog::lineSpacingChosen);
    lineSpacingChosen();
}

void ParagraphDialog::setSettings(const ParagraphSettings &s)
{
    m_left->setValue(s.leftCm);
    m_right->setValue(s.rightCm);
    m_firstLine->setValue(s.firstLineCm);
    m_before->setValue(s.beforePt);
    m_after->setValue(s.afterPt);
    // Changing the index runs lineSpacingChosen, which may put a starting value into "an"; setting
    // s.at on the next line afterwards makes the stored measure win.
    m_lineSpacing->setCurrentIndex(int(s.lineSpacing));
    m_at->setValue(s.at);
    // An alignment that matches no kAlignments entry leaves the list where it was.
    for (int i = 0; i < int(std::size(kAlignments)); ++i)
        if (kAlignments[i] == s.alignment)
            m_alignment->setCurrentIndex(i);
}

ParagraphSettings ParagraphDialog::settings() const
{
    ParagraphSettings s;
    s.leftCm = m_left->value();
    s.rightCm = m_right->value();
    s.firstLineCm = m_firstLine->value();
    s.beforePt = m_before->value();
    s.afterPt = m_after->value();
    // qMax turns the -1 of a list with no current item into Single.
    s.lineSpacing = ParagraphSettings::LineSpacing(qMax(0, m_lineSpacing->currentIndex()));
    s.at = m_at->value();
    // qBound keeps the index inside kAlignments, so a -1 maps to AlignLeft.
    s.alignment = kAlignments[qBound(0, m_alignment->currentIndex(), int(std::size(kAlignments)) - 1)];
    return s;
}

void ParagraphDialog::lineSpacingChosen()
{
    // "an" only means something for the three spacings that take a measure.
    const auto kind = ParagraphSettings::LineSpacing(qMax(0, m_lineSpacing->currentIndex()));
    const bool lines = kind == ParagraphSettings::LineSpacing::Multiple;
    const bool points = kind == ParagraphSettings::LineSpacing::AtLeast || kind == ParagraphSettings::LineSpacing::Exactly;
    m_at->setEnabled(lines || points);
    // Only the two point-based kinds show a unit; Multiple counts lines and has no suffix.
    m_at->setSuffix(points ? QStringLiteral(" pt") : QString());
    // A measure to start from (one line, or 12 pt) when there is none or its unit changed.
    if ((lines || points) && (m_at->value() <= 0 || lines != m_atInLines))
        m_at->setValue(lines ? 1 : 12);
    // Records the unit for the next change; a kind with no measure also counts as "not lines".
    m_atInLines = lines;

}
