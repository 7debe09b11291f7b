/*
 * Turns address comparisons into the client's web rules. Origin equality (scheme, host and
 * effective port) sits under the token check for links, the bridge check and the capture
 * permission, each of which scans a list of page addresses. originOf renders such an origin for
 * logs. The font script is handed out as a string for the page to run.
 */
#include "webrules.h"

bool WebRules::isMediaCapture(QWebEnginePage::Feature feature)
{
    // Any other feature falls to the denial in permissionFor before any origin is looked at.
    return feature == QWebEnginePage::MediaAudioCapture || feature == QWebEnginePage::MediaAudioVideoCapture
           || feature == QWebEnginePage::DesktopAudioVideoCapture;
}

namespace {
// QUrl::port returns the explicit port, or else the default given here: an https address with no
// port and one written with 443 both give 443. For other schemes with no port the result is -1.
int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == "https" ? 443 : (scheme == "http" ? 80 : -1));
}
} // namespace

bool WebRules::isSameOrigin(const QUrl &a, const QUrl &b)
{
    // An address with no host never matches anything, not even an identical address.
    if (!a.isValid() || !b.isValid() || a.host().isEmpty())
        return false;
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

QString WebRules::originOf(const QUrl &url)
{
    if (!url.isValid() || url.scheme().isEmpty())
        return QStringLiteral("(none)");
    const QString scheme = url.scheme().toLower();
    // A scheme with no host, such as a data address, has no host or port to print.
    if (url.host().isEmpty())
        return scheme + ':';
    QString origin = scheme + "://" + url.host().toLower();
    const int port = effectivePort(url);
    // -1 means a scheme other than http or https with no explicit port, so no port is appended.
    if (port >= 0)
        origin += ':' + QString::number(port);
    return origin;
}

bool WebRules::hasOriginOf(const QUrl &url, const QList<QUrl> &pages)
{
    // An empty list matches nothing.
    for (const QUrl &page : pages)
        if (isSameOrigin(url, page))
            return true;
    return false;
}

bool WebRules::bridgeAnswers(const QUrl &documentShown, const QList<QUrl> &meetingPages)
{
    return hasOriginOf(documentShown, meetingPages);
}

QString WebRules::linkAddress(const QUrl &link, const QString &accessToken, const QList<QUrl> &tokenOrigins)
{
    QString address = link.toString();
    // The separator depends on whether the text already has a '?': a link with a query gains
    // "&access_token=", one without gains "?access_token=". An empty token leaves every link
    // unchanged.
    if (!accessToken.isEmpty() && hasOriginOf(link, tokenOrigins))
        address += (address.contains('?') ? "&access_token=" : "?access_token=") + accessToken;
    return address;
}

QWebEnginePage::PermissionPolicy WebRules::permissionFor(const QUrl &securityOrigin, QWebEnginePage::Feature feature,
                                                         const QList<QUrl> &meetingPages)
{
    // Non-capture features are denied whatever the origin.
    if (!isMediaCapture(feature))
        return QWebEnginePage::PermissionDeniedByUser;
    return hasOriginOf(securityOrigin, meetingPages) ? QWebEnginePage::PermissionGrantedByUser
                                                     : QWebEnginePage::PermissionDeniedByUser;
}

QString WebRules::fontInjectionScript()
{
    // When the script runs before the document has a head, it waits for DOMContentLoaded and adds
    // the style only if a head exists by then.
    return QString::fromUtf8(
        "(function() {"
        "  var css = \"body, * { font-family: 'Arial', 'Microsoft YaHei', '微软雅黑', sans-serif !important; }\";"
        "  function addStyle() {"
        "    var style = document.createElement('style');"
        "    style.type = 'text/css';"
        "    style.appendChild(document.createTextNode(css));"
        "    document.head.appendChild(style);"
        "  }"
        "  if (document.head) {"
        "    addStyle();"
        "  } else {"
        "    document.addEventListener('DOMContentLoaded', function() { if (document.head) addStyle(); });"
        "  }"
        "})();");
}
