#pragma once
// What makes a line entry the label field EditBezeichnung: the user may type at most 50
// characters (code may show longer labels), an empty field shows a grey prompt, and every key
// released in it is reported.

#include <QObject>
#include <QString>

class QLineEdit;

class LabelField : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaxTyped = 50;
    static const QString kPrompt;

    // Gives `edit` the label field's behaviour; the object lives as long as the entry.
    static LabelField *install(QLineEdit *edit);

Q_SIGNALS:
    void keyReleased(int key);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit LabelField(QLineEdit *edit);
    void limitTyped(const QString &text);
    void keepPromptGrey();

    QLineEdit *m_edit;
    QString m_before;
};
