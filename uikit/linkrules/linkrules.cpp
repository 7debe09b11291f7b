/*
 * Applies the single web-only rule before an address goes to the desktop: openInBrowser parses it
 * tolerantly, logs a masked refusal for anything else, and otherwise returns whether the desktop
 * opened it.
 */
#include "linkrules.h"

#include "logmask.h"

#include <QDebug>
#include <QDesktopServices>

bool LinkRules::isOpenableLink(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == "http" || scheme == "https") && !url.host().isEmpty();
}

bool LinkRules::openInBrowser(const QString &address, const char *who)
{
    const QUrl url(address, QUrl::TolerantMode);
    if (!isOpenableLink(url)) {
        qWarning().noquote() << QString::fromLatin1(who) + ", link refused, not an http(s) address with a host:"
                                    + LogMask::mask(address);
        return false;
    }
    return QDesktopServices::openUrl(url);
}
