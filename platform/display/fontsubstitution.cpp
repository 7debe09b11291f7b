/*
 * Picks a CJK family in two passes: first the preference list, matched case-insensitively against
 * the installed families, then the first family the font database lists for simplified Chinese. It
 * then registers that family as Qt's substitute for both Windows names. The Mongolian mapping is
 * installed whether or not a CJK family turns up.
 */
#include "fontsubstitution.h"

#include <QFont>
#include <QFontDatabase>

namespace platform {

QStringList preferredCjkFamilies()
{
    return {"Noto Sans CJK SC", "Source Han Sans SC", "Noto Sans SC", "WenQuanYi Micro Hei",
            "WenQuanYi Zen Hei", "Noto Serif CJK SC", "Droid Sans Fallback"};
}

QString installFontSubstitutions()
{
    const QStringList installed = QFontDatabase().families();
    QString chosen;
    for (const QString &family : preferredCjkFamilies()) {
        if (installed.contains(family, Qt::CaseInsensitive)) {
            chosen = family;
            break;
        }
    }
    if (chosen.isEmpty()) {
        // Any family that can write simplified Chinese will do.
        const QStringList cjk = QFontDatabase().families(QFontDatabase::SimplifiedChinese);
        if (!cjk.isEmpty())
            chosen = cjk.first();
    }
    // Mongolian subtitles ask for the Windows family by name.
    if (installed.contains(QStringLiteral("Noto Sans Mongolian"), Qt::CaseInsensitive))
        QFont::insertSubstitution(QStringLiteral("Mongolian Baiti"), QStringLiteral("Noto Sans Mongolian"));
    // With no CJK family found, the Windows names stay unmapped and the empty result tells the
    // caller so.
    if (chosen.isEmpty())
        return QString();
    QFont::insertSubstitution(QString::fromUtf8("微软雅黑"), chosen);
    QFont::insertSubstitution(QStringLiteral("Microsoft YaHei"), chosen);
    return chosen;
}

} // namespace platform
