/*
 * Keeps a process-wide table from serial numbers to origin widgets. stamp writes "pid:serial" into
 * the drag's data under a private format; source reads it back only when the drop event carries no
 * source of its own. Because of the pid prefix, data from another process's drag yields no origin.
 */
#include "DragOrigin.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QHash>
#include <QMimeData>
#include <QPointer>

namespace {

const QString kFormat = QStringLiteral("application/x-oxnet-drag-origin");

// Origins by serial number; a QPointer forgets a widget that is gone.
QHash<quint64, QPointer<QObject>> &origins()
{
    static QHash<quint64, QPointer<QObject>> table;
    return table;
}

QByteArray processTag()
{
    return QByteArray::number(QCoreApplication::applicationPid()) + ':';
}

} // namespace

void DragOrigin::stamp(QMimeData *mime, QObject *origin)
{
    static quint64 serial = 0;
    // Entries whose widget is gone are removed on each stamp, so the table does not grow with
    // deleted widgets.
    for (auto it = origins().begin(); it != origins().end();)
        it = it.value().isNull() ? origins().erase(it) : std::next(it);
    quint64 key = 0;
    // A widget already in the table keeps its serial. Serials start at 1, so 0 means it was not
    // found.
    for (auto it = origins().cbegin(); it != origins().cend(); ++it)
        if (it.value() == origin)
            key = it.key();
    if (key == 0) {
        key = ++serial;
        origins().insert(key, origin);
    }
    mime->setData(kFormat, processTag() + QByteArray::number(key));
}

QObject *DragOrigin::source(const QDropEvent *event)
{
    if (QObject *source = event->source())
        return source;
    const QByteArray data = event->mimeData()->data(kFormat);
    const QByteArray tag = processTag();
    if (!data.startsWith(tag))
        return nullptr;
    bool ok = false;
    // Example: with the tag "1234:", the data "1234:7" gives key 7. A key whose widget was deleted
    // returns null through the QPointer.
    const quint64 key = data.mid(tag.size()).toULongLong(&ok);
    return ok ? origins().value(key).data() : nullptr;
}
