#include "AppFonts.h"

#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace {

struct FaceFile
{
    const char *file;
    bool bitmapOnly; // drawn from fixed-size pictures, which Qt does not scale
};

constexpr FaceFile kFaces[] = {
    {"tahoma.ttf", false},
    {"tahomabd.ttf", false},
    {"ms_sans_serif.ttf", true},
    {"fixedsys.ttf", true},
};

} // namespace

namespace AppFonts {

QString fontFolder()
{
    return QStringLiteral("/usr/share/wine/fonts");
}

QStringList registerDesignedFaces()
{
    static QStringList families;
    static bool done = false;
    if (done)
        return families;
    done = true;
    // On a scaled screen a bitmap face would be drawn at half its size: the scalable faces stand
    // in (Tahoma for the window face; the editor finds its own fixed-pitch face).
    const QScreen *screen = QGuiApplication::primaryScreen();
    const bool scaled = screen && screen->devicePixelRatio() > 1.0;
    for (const FaceFile &face : kFaces) {
        if (scaled && face.bitmapOnly)
            continue;
        const QString path = fontFolder() + u'/' + QString::fromLatin1(face.file);
        if (!QFileInfo(path).isFile())
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        if (id >= 0)
            families << QFontDatabase::applicationFontFamilies(id);
    }
    families.removeDuplicates();
    if (scaled && families.contains(QStringLiteral("Tahoma")))
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Tahoma"));
    return families;
}

} // namespace AppFonts
