#include "logmask.h"

#include <QRegularExpression>

namespace {
const char *const kSecretKeys = "access_token|accessToken|Accesstoken|password|token|sign|userSig|user_sig|usersig";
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
    QString out;
    int last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.midRef(last, m.capturedStart(3) - last);
        out += maskSecret(m.captured(3));
        last = m.capturedEnd(3);
    }
    out += text.midRef(last);
    return out;
}

QString LogMask::maskJson(const QString &text)
{
    static const QRegularExpression re(QString("\"(%1)\"\\s*:\\s*\"((?:[^\"\\\\]|\\\\.)*)\"").arg(kSecretKeys));
    QString out;
    int last = 0;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        out += text.midRef(last, m.capturedStart(2) - last);
        out += maskSecret(m.captured(2));
        last = m.capturedEnd(2);
    }
    out += text.midRef(last);
    return out;
}

QString LogMask::mask(const QString &text)
{
    return maskJson(maskParams(text));
}

QString LogMask::mask(const QByteArray &text)
{
    return mask(QString::fromUtf8(text));
}
