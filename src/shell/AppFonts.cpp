#include "AppFonts.h"

#include <QFileInfo>
#include <QFontDatabase>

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
    const QStringList files = {QStringLiteral("tahoma.ttf"), QStringLiteral("tahomabd.ttf"),
                               QStringLiteral("ms_sans_serif.ttf"), QStringLiteral("fixedsys.ttf")};
    for (const QString &file : files) {
        const QString path = fontFolder() + u'/' + file;
        if (!QFileInfo(path).isFile())
            continue;
        const int id = QFontDatabase::addApplicationFont(path);
        if (id >= 0)
            families << QFontDatabase::applicationFontFamilies(id);
    }
    families.removeDuplicates();
    return families;
}

} // namespace AppFonts
