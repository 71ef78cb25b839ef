#pragma once
// The pictures drawn in the SQL editor's gutter: ImageList1 (four 16 x 16 marker pictures)
// and the bookmark picture. Drawn in code so the editor needs no resource file.

#include <QList>
#include <QPixmap>

namespace MarkerImages {

// The four marker pictures, index 0..3; the marker command shows index 3.
QList<QPixmap> ImageList1();

// The picture of a bookmark toggled from the find dialog.
QPixmap bookmark();

} // namespace MarkerImages
