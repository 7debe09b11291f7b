/*
 * Checks the interface font on Linux: installing the substitutions yields a Simplified Chinese
 * family that the default family and "Microsoft YaHei" both resolve to, and that has a glyph for
 * 中.
 */
#include "common.h"
#include "fontsubstitution.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QtTest>

class TstFontSubstitution : public QObject
{
    Q_OBJECT

private slots:
    void interfaceFontIsCjk()
    {
        const QString chosen = platform::installFontSubstitutions();
        // An empty name means no Simplified Chinese family was found, so every check below would
        // fail for that reason alone.
        QVERIFY2(!chosen.isEmpty(), "no CJK family installed (fonts-noto-cjk)");
        QVERIFY(QFontDatabase().families(QFontDatabase::SimplifiedChinese).contains(chosen));
        // Compared case-insensitively, because the substitution table may hold the family in
        // another case than the font database reports.
        QCOMPARE(QFont::substitute(Common::getDefaultFontFamily()).toLower(), chosen.toLower());
        QCOMPARE(QFont::substitute("Microsoft YaHei").toLower(), chosen.toLower());
        const QFont font(Common::getDefaultFontFamily());
        QCOMPARE(QFontInfo(font).family(), chosen);
        QVERIFY(QFontMetrics(font).inFont(QChar(0x4E2D))); // 中
    }
};

QTEST_MAIN(TstFontSubstitution)
#include "tst_fontsubstitution.moc"
