// Icon lookup: the theme first, so that a desktop's own rendition of the installed icon wins.
#include "app/appicon.h"

#include <QString>

namespace appicon {

QIcon windowIcon()
{
    static const int SIZES[] = {16, 22, 24, 32, 48, 64, 128, 256};
    QIcon bundled;
    for (int size : SIZES)
        bundled.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(QLatin1String(DESKTOP_ID)),
                        QSize(size, size));
    return QIcon::fromTheme(QLatin1String(DESKTOP_ID), bundled);
}

} // namespace appicon
