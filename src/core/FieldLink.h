#pragma once
// How a bound editor follows one large field of the statement table's current record.
// The table tells every link to reload when the record moves, is stored, cancelled or re-read,
// and asks each link for its content when a post happens. A user change in the editor first
// asks the table for edit state (FieldLinkHost::requestEdit) and is not made when that fails.

#include <QByteArray>
#include <QString>

class FieldLink
{
public:
    virtual ~FieldLink() = default;

    // Name of the bound field, e.g. "SQL_BEFEHL" or "BESCHREIBUNG".
    virtual QString fieldName() const = 0;

    // The record changed or was stored, cancelled or re-read: show the field's stored bytes.
    virtual void reloadFromField(const QByteArray &stored) = 0;

    // True while the editor holds a user change that the next post must write.
    virtual bool isModified() const = 0;

    // The bytes a post writes into the field (only asked when isModified()).
    virtual QByteArray contentForPost() const = 0;
};

class FieldLinkHost
{
public:
    virtual ~FieldLinkHost() = default;

    // Puts the current record into edit state (insert on an empty table). False when refused;
    // the host has already reported why.
    virtual bool requestEdit() = 0;
};
