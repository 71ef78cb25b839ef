/*
 * Edits a picture's shown width and height in whole pixels. While keeping the ratio is on, each
 * edit of one side sets the other from the picture's own size. The check box is off and disabled
 * when that size is empty. size() returns the two boxes as they stand.
 */
#include "PicturePropertiesDialog.h"

#include "DialogControls.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

QDoubleSpinBox *pixelBox(const char *name, double value, QWidget *parent)
{
    auto *box = new QDoubleSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // Whole pixels from 1 to 10000, so neither side can reach zero.
    box->setRange(1, 10000);
    box->setDecimals(0);
    box->setSuffix(QStringLiteral(" px"));
    box->setValue(value);
    return box;
}

} // namespace

PicturePropertiesDialog::PicturePropertiesDialog(const QSizeF &shown, const QSizeF &natural, QWidget *parent)
    : QDialog(parent)
    , m_natural(natural)
{
    setObjectName(QStringLiteral("PicturePropertiesDialog"));
    setWindowTitle(QStringLiteral("Object Properties"));
    m_width = pixelBox("EditBreite", shown.width(), this);
    m_height = pixelBox("EditHoehe", shown.height(), this);
    m_keepRatio = new QCheckBox(QStringLiteral("Seitenverhältnis beibehalten"), this);
    m_keepRatio->setObjectName(QStringLiteral("CheckSeitenverhaeltnis"));
    m_keepRatio->setChecked(!natural.isEmpty());
    m_keepRatio->setEnabled(!natural.isEmpty());

    QDialogButtonBox *buttons = DialogControls::okCancel(this);

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Breite"), m_width);
    form->addRow(QStringLiteral("Höhe"), m_height);
    form->addRow(m_keepRatio);
    form->addRow(buttons);

    connect(m_width, &QDoubleSpinBox::valueChanged, this, &PicturePropertiesDialog::widthChanged);
    connect(m_height, &QDoubleSpinBox::valueChanged, this, &PicturePropertiesDialog::heightChanged);
}

QSizeF PicturePropertiesDialog::size() const
{
    return QSizeF(m_width->value(), m_height->value());
}

void PicturePropertiesDialog::widthChanged(double width)
{
    if (!m_keepRatio->isChecked() || m_natural.isEmpty())
        return;
    // Blocks the height's own signal so the new height does not run heightChanged and set the
    // width back.
    const QSignalBlocker block(m_height);
    // Scales by the own size's height over width; with 400 x 300, a width of 200 gives round(200 *
    // 300 / 400) = 150.
    m_height->setValue(qRound(width * m_natural.height() / m_natural.width()));
}

void PicturePropertiesDialog::heightChanged(double height)
{
    if (!m_keepRatio->isChecked() || m_natural.isEmpty())
        return;
    const QSignalBlocker block(m_width);
    // The reverse of widthChanged, under the same blocking: with 400 x 300, a height of 150 gives
    // a width of 200.
    m_width->setValue(qRound(height * m_natural.width() / m_natural.height()));
}
