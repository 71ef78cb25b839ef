#pragma once
// The offer of drafts left by an instance that ended without storing them: a list of the
// statements (label, when), a preview of what the draft changes against the stored statement,
// and the choice to restore one, discard one, or decide later.

#include "DraftJournal.h"

#include <QDialog>
#include <QList>
#include <QString>

class QListWidget;
class QPlainTextEdit;

struct DraftOffer
{
    DraftEntry entry;
    QString title;   // the list's line: label and time
    QString preview; // diff-like lines: "  " kept, "- " stored only, "+ " draft only
};

class DraftOfferPrompt
{
public:
    enum class Action { Later, Restore, Discard };
    struct Choice
    {
        Action action = Action::Later;
        int index = -1;
    };
    virtual ~DraftOfferPrompt() = default;
    // Asked again after each discard, with the drafts that are left.
    virtual Choice choose(const QList<DraftOffer> &offers) = 0;
};

class DraftOfferDialog : public QDialog, public DraftOfferPrompt
{
    Q_OBJECT

public:
    explicit DraftOfferDialog(QWidget *parent = nullptr);
    Choice choose(const QList<DraftOffer> &offers) override;

    // Fills the dialog without showing it (the screenshot and choose() use it).
    void setOffers(const QList<DraftOffer> &offers);

private:
    void showPreview(int row);
    void finish(Action action);

    QList<DraftOffer> m_offers;
    QListWidget *m_list = nullptr;
    QPlainTextEdit *m_preview = nullptr;
    Choice m_choice;
};
