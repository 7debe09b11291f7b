/*
 * Turns an SDK speaker id of the form Guest-N into its number and a label whose language follows
 * g_languageType at the moment of the call.
 */
#include "parseguestspeaker.h"

#include "common.h"

#include <QObject>
#include <QRegularExpression>

bool parseGuestSpeaker(const std::string &speakerId, QString &number, QString &label)
{
    // The anchored pattern rejects "Guest-0", "Guest-01" and any text around the id; the static
    // const expression is compiled once and only matched afterwards.
    static const QRegularExpression re(QRegularExpression::anchoredPattern("Guest-([1-9][0-9]*)"));
    const QRegularExpressionMatch m = re.match(QString::fromStdString(speakerId));
    if (!m.hasMatch())
        return false;
    number = m.captured(1);
    if (g_languageType == LanguageTypeEn)
        label = QObject::tr("Speaker%1").arg(number);
    else
        label = QString::fromUtf8("说话人%1").arg(number);
    return true;
}
