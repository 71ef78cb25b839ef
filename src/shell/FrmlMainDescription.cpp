// The description editor in pane 2, bound to BESCHREIBUNG.
#include "FrmlMain.h"

#include "DescriptionEditor.h"
#include "StatementTable.h"

// Creates wwDBRichEdit1 with the window's prompts, links it both ways to Tbl_SQLDatenbank, which
// must already exist, and returns it as pane 2.
QWidget *TForm1::createDescriptionPane()
{
    wwDBRichEdit1 = new DescriptionEditor;
    wwDBRichEdit1->setObjectName(QStringLiteral("wwDBRichEdit1"));
    wwDBRichEdit1->setPrompts(m_prompts);
    wwDBRichEdit1->setFieldLinkHost(Tbl_SQLDatenbank);
    Tbl_SQLDatenbank->attachLink(wwDBRichEdit1);
    return wwDBRichEdit1;
}
