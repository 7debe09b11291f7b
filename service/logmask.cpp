#include "logmask.h"

#include <QRegularExpression>

namespace {
const char *const kSecretKeys = "access_token|accessToken|Accesstoken|password|token|sign|userSig|user_sig|usersig";

// Every match of re in text with its capture group masked; the rest of the text unchanged.
QString maskCaptured(const QString &text, const QRegularExpression &re, int group)
{
    QString out;
    int last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.midRef(last, m.capturedStart(group) - last);
        out += LogMask::maskSecret(m.captured(group));
        last = m.capturedEnd(group);
    }
    out += text.midRef(last);
    return out;
}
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
    static const QRegularExpression re(QString("(^|[?&\\s])(%1)=([^&\\s]*)").arg(kSecretKeys));
    return maskCaptured(text, re, 3);
}

QString LogMask::maskJson(const QString &text)
{
    static const QRegularExpression re(QString("\"(%1)\"\\s*:\\s*\"((?:[^\"\\\\]|\\\\.)*)\"").arg(kSecretKeys));
    return maskCaptured(text, re, 2);
}

QString LogMask::mask(const QString &text)
{
    return maskJson(maskParams(text));
}

QString LogMask::mask(const QByteArray &text)
{
    return mask(QString::fromUtf8(text));
}
