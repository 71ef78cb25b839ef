#pragma once
// The small properties dialog of a picture in a description: its shown size in pixels,
// optionally keeping the picture's proportions.

#include <QDialog>
#include <QSizeF>

class QCheckBox;
class QDoubleSpinBox;

class PicturePropertiesDialog : public QDialog
{
    Q_OBJECT

public:
    // `natural` is the picture's own size; the proportions follow it.
    PicturePropertiesDialog(const QSizeF &shown, const QSizeF &natural, QWidget *parent = nullptr);

    QSizeF size() const;

private:
    void widthChanged(double width);
    void heightChanged(double height);

    QSizeF m_natural;
    QDoubleSpinBox *m_width;
    QDoubleSpinBox *m_height;
    QCheckBox *m_keepRatio;
};
