#include "webrules.h"

bool WebRules::isMediaCapture(QWebEnginePage::Feature feature)
{
    return feature == QWebEnginePage::MediaAudioCapture || feature == QWebEnginePage::MediaAudioVideoCapture
           || feature == QWebEnginePage::DesktopAudioVideoCapture;
}

namespace {
int effectivePort(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == "https" ? 443 : (scheme == "http" ? 80 : -1));
}
} // namespace

bool WebRules::isSameOrigin(const QUrl &a, const QUrl &b)
{
    if (!a.isValid() || !b.isValid() || a.host().isEmpty())
        return false;
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

QWebEnginePage::PermissionPolicy WebRules::permissionFor(const QUrl &securityOrigin, QWebEnginePage::Feature feature,
                                                         const QList<QUrl> &meetingPages)
{
    if (!isMediaCapture(feature))
        return QWebEnginePage::PermissionDeniedByUser;
    for (const QUrl &page : meetingPages)
        if (isSameOrigin(securityOrigin, page))
            return QWebEnginePage::PermissionGrantedByUser;
    return QWebEnginePage::PermissionDeniedByUser;
}

QString WebRules::fontInjectionScript()
{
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
