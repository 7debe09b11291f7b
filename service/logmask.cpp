#include "logmask.h"

#include <QRegularExpression>

namespace {
// A key names a secret when its name holds one of these words, in any case ("uploadToken", "userSig",
// "Accesstoken", "api_key"...). Matching by pattern rather than by a list of names keeps a new field of a
// reply out of the log without anyone having to remember to add it here.
const char *const kSecretKey = "[A-Za-z0-9_.\\-]*(?:token|sig|password|passwd|key)[A-Za-z0-9_.\\-]*";

// Every match of re in text with its capture group masked; the rest of the text unchanged.
QString maskCaptured(const QString &text, const QRegularExpression &re, int group)
{
    QString out;
    int last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedStart(group) < last)
            continue;
        out += text.midRef(last, m.capturedStart(group) - last);
        out += LogMask::maskSecret(m.captured(group));
        last = m.capturedEnd(group);
    }
    out += text.midRef(last);
    return out;
}

QRegularExpression caseless(const QString &pattern)
{
    return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption);
}
} // namespace

bool LogMask::isSecretKey(const QString &key)
{
    static const QRegularExpression re = caseless(QString("^%1$").arg(kSecretKey));
    return re.match(key).hasMatch();
}

QString LogMask::maskSecret(const QString &secret)
{
    if (secret.isEmpty())
        return secret;
    const int keep = secret.size() >= 16 ? 4 : (secret.size() >= 8 ? 2 : 0);
    if (keep == 0)
        return QStringLiteral("***");
    return secret.left(keep) + "***" + secret.right(keep) + QString("(%1)").arg(secret.size());
}

QString LogMask::maskParams(const QString &text)
{
    // Form text, a query, or an address inside a longer text (an error message): a value runs to the
    // next "&", blank or quote.
    static const QRegularExpression re = caseless(QString("(^|[?&\\s\"'])(%1)=([^&\\s\"']*)").arg(kSecretKey));
    // The same inside a query that was percent-encoded as a whole (the meeting's spokesman link):
    // "%26access_token%3d..." with the value running to the next encoded "&".
    static const QRegularExpression encoded =
        caseless(QString("(^|[?&\\s\"']|%26|%3f)(%1)%3d((?:(?!%26)[^&\\s\"'])*)").arg(kSecretKey));
    return maskCaptured(maskCaptured(text, re, 3), encoded, 3);
}

QString LogMask::maskJson(const QString &text)
{
    // String and number values; also JSON carried inside a JSON string, where the quotes are escaped.
    static const QRegularExpression plain =
        caseless(QString("\"(%1)\"\\s*:\\s*\"((?:[^\"\\\\]|\\\\.)*)\"").arg(kSecretKey));
    static const QRegularExpression number = caseless(QString("\"(%1)\"\\s*:\\s*(-?[0-9][0-9.eE+\\-]*)").arg(kSecretKey));
    static const QRegularExpression escaped =
        caseless(QString("\\\\\"(%1)\\\\\"\\s*:\\s*\\\\\"((?:[^\"\\\\]|\\\\[^\"])*)\\\\\"").arg(kSecretKey));
    return maskCaptured(maskCaptured(maskCaptured(text, plain, 2), number, 2), escaped, 2);
}

QString LogMask::mask(const QString &text)
{
    return maskJson(maskParams(text));
}

QString LogMask::mask(const QByteArray &text)
{
    return mask(QString::fromUtf8(text));
}
