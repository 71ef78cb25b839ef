#pragma once
// Marks a drag's data with the widget it started from, so a drop target can tell the snippet list
// and the SQL editor apart even where the platform hands the drop over without its source.

#include <QObject>

class QDropEvent;
class QMimeData;

namespace DragOrigin {

// Records `origin` in the drag's data; only this process can read it back.
void stamp(QMimeData *mime, QObject *origin);

// The widget the drop came from: the drag's own source, else the stamped origin; null when unknown.
QObject *source(const QDropEvent *event);

} // namespace DragOrigin
