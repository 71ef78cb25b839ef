#pragma once
// The picture container PictureContainer1: pictures that banner texts name in their IMG tags.
// Names are looked up ignoring letter case ("Stop" finds "STOP").

#include <QMap>
#include <QString>

#include <functional>

class BannerPictures
{
public:
    // The program's own pictures: "STOP", the red stop sign (47 × 49 JPEG in the resources).
    static const BannerPictures &programPictures();

    // Adds or replaces a picture; `url` is what a rich-text IMG tag loads (":/…" or a file path).
    void add(const QString &name, const QString &url);

    // The URL of the picture called `name` in any letter case; empty when there is none.
    QString urlFor(const QString &name) const;

    // Every picture, name → URL, as added.
    const QMap<QString, QString> &pictures() const { return m_pictures; }

    // The lookup in the form the banner markup converter takes.
    std::function<QString(const QString &)> resolver() const;

private:
    QMap<QString, QString> m_pictures;
};
