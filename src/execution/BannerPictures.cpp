#include "BannerPictures.h"

#include "BannerMarkup.h"

static void initFeedbackPictures()
{
    // The pictures live in a static library's resources, which register only when asked.
    Q_INIT_RESOURCE(feedback);
}

const BannerPictures &BannerPictures::programPictures()
{
    static const BannerPictures pictures = [] {
        initFeedbackPictures();
        BannerPictures container;
        container.add(QStringLiteral("STOP"), QStringLiteral(":/feedback/pictures/STOP.jpg"));
        return container;
    }();
    return pictures;
}

void BannerPictures::add(const QString &name, const QString &url)
{
    // One entry per name regardless of case, so a later "stop" replaces "STOP".
    for (auto it = m_pictures.begin(); it != m_pictures.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            m_pictures.erase(it);
            break;
        }
    }
    m_pictures.insert(name, url);
}

QString BannerPictures::urlFor(const QString &name) const
{
    return BannerMarkup::resolverFor(m_pictures)(name);
}

std::function<QString(const QString &)> BannerPictures::resolver() const
{
    return BannerMarkup::resolverFor(m_pictures);
}
