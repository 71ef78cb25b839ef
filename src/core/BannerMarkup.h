#pragma once
// Converts the banners' small HTML dialect (FONT face/size/colour, centred P, IMG by picture name,
// BR, B) into the rich text that QLabel and QTextDocument render.

#include <QMap>
#include <QString>

#include <functional>

namespace BannerMarkup {

// Maps a picture name as written in the markup ("Stop") to an image URL (":/feedback/STOP.jpg").
// An empty answer means "no such picture"; the image is then left out.
using PictureResolver = std::function<QString(const QString &name)>;

// The rich-text form of `markup`. Tag and attribute names may be in any case, closing tags may
// be missing, unknown tags are dropped, and text is escaped so it never turns into markup.
// FONT FACE "ARIAL BOLD" means family Arial in bold; SIZE is a pixel size; COLOR is a clXxx
// colour name or #RRGGBB.
QString toRichText(const QString &markup, const PictureResolver &resolvePicture = {});

// A resolver over a fixed set of pictures (name → URL) whose lookup ignores letter case.
PictureResolver resolverFor(const QMap<QString, QString> &pictures);

// "#rrggbb" for a colour written as clXxx (any case) or #RRGGBB; empty when not recognised.
QString colourToHex(const QString &colour);

} // namespace BannerMarkup
