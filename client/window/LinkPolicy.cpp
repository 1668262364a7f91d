/*
 * Checks a link's scheme, in any letter case, against http, https and mailto, and passes only a
 * valid match on to the desktop.
 */
#include "window/LinkPolicy.h"

#include <QDesktopServices>
#include <QUrl>

bool isOpenableLink(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("mailto"));
}

void openWhenOpenable(const QUrl& url)
{
    if (isOpenableLink(url)) {
        QDesktopServices::openUrl(url);
    }
}
