#include "logmask.h"

#include <QRegularExpression>

namespace {
// A key names a secret when its name holds one of these words, in any case ("uploadToken", "userSig",
// "Accesstoken", "api_key", "spokesmanPwd"...). Matching by pattern rather than by a list of names keeps a
// new field of a reply out of the log without anyone having to remember to add it here.
const char *const kSecretKey = "[A-Za-z0-9_.\\-]*(?:token|sig|password|passwd|pwd|key)[A-Za-z0-9_.\\-]*";
const char *const kPasswordWord = "password|passwd|pwd";

// A percent-encoded character, encoded once or again ("%3d", "%253d", "%25253d"...).
QString encoded(const char *hex)
{
    return QString("%(?:25)*%1").arg(QLatin1String(hex));
}

// Every match of re in text with its value group masked as its key group asks; the rest unchanged.
QString maskCaptured(const QString &text, const QRegularExpression &re, int keyGroup, int group)
{
    QString out;
    int last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedStart(group) < last)
            continue;
        out += text.midRef(last, m.capturedStart(group) - last);
        out += LogMask::maskValue(m.captured(keyGroup), m.captured(group));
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

bool LogMask::isPasswordKey(const QString &key)
{
    static const QRegularExpression re = caseless(QString("(?:%1)").arg(kPasswordWord));
    return re.match(key).hasMatch();
}

QString LogMask::maskPassword(const QString &password)
{
    return password.isEmpty() ? password : QStringLiteral("***");
}

QString LogMask::maskValue(const QString &key, const QString &value)
{
    return isPasswordKey(key) ? maskPassword(value) : maskSecret(value);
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
    // The same inside a query that was percent-encoded as a whole (the meeting's spokesman link), or once
    // more inside another address: "%26access_token%3d..." or "%2526spokesmanPwd%253d...", the value
    // running to the next encoded "&".
    static const QRegularExpression inEncoded =
        caseless(QString("(^|[?&\\s\"']|%1|%2)(%3)%4((?:(?!%1)[^&\\s\"'])*)")
                     .arg(encoded("26"), encoded("3f"), QLatin1String(kSecretKey), encoded("3d")));
    return maskCaptured(maskCaptured(text, re, 2, 3), inEncoded, 2, 3);
}

QString LogMask::maskJson(const QString &text)
{
    // String and number values; also JSON carried inside a JSON string, where the quotes are escaped.
    static const QRegularExpression plain =
        caseless(QString("\"(%1)\"\\s*:\\s*\"((?:[^\"\\\\]|\\\\.)*)\"").arg(kSecretKey));
    static const QRegularExpression number = caseless(QString("\"(%1)\"\\s*:\\s*(-?[0-9][0-9.eE+\\-]*)").arg(kSecretKey));
    static const QRegularExpression escaped =
        caseless(QString("\\\\\"(%1)\\\\\"\\s*:\\s*\\\\\"((?:[^\"\\\\]|\\\\[^\"])*)\\\\\"").arg(kSecretKey));
    return maskCaptured(maskCaptured(maskCaptured(text, plain, 1, 2), number, 1, 2), escaped, 1, 2);
}

QString LogMask::mask(const QString &text)
{
    return maskJson(maskParams(text));
}

QString LogMask::mask(const QByteArray &text)
{
    return mask(QString::fromUtf8(text));
}
