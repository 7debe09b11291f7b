/*
 * Installs the interface translator and remembers which language is in force. apply removes and
 * deletes the previous translator, then installs a fresh one that is loaded from the English file
 * only for English. It records the language actually shown, so current() reports Chinese whenever
 * the English file failed to load.
 */
#include "translation.h"

#include "common.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>
#include <QTranslator>

namespace {
// QPointer becomes null by itself if the translator is deleted elsewhere, for example together
// with the application.
QPointer<QTranslator> s_translator;
int s_current = LanguageTypeZh;
} // namespace

QString Translation::englishFilePath()
{
    return QStringLiteral(":/resources/tr/tr_en.qm");
}

bool Translation::apply(int languageType, bool *englishLoaded)
{
    const int type = Common::normalizeLanguageType(languageType);
    QTranslator *old = s_translator.data();
    // On failure it returns before anything is deleted or installed.
    if (old && !QCoreApplication::removeTranslator(old)) {
        qCritical() << "removeTranslator  error....";
        return false;
    }
    // Deleted once it is out of the application's list: each switch would otherwise leave one behind.
    delete old;
    s_translator.clear();

    auto *translator = new QTranslator(QCoreApplication::instance());
    bool loaded = true;
    if (type == LanguageTypeEn) {
        const QString path = englishFilePath();
        loaded = translator->load(path);
        if (loaded)
            qInfo() << "installTranslator:" << path;
        else
            qWarning() << "Translation::apply, cannot load" << path;
    }
    // Installed even when empty, so installed() is non-null after the first successful apply.
    QCoreApplication::installTranslator(translator);
    s_translator = translator;
    s_current = type == LanguageTypeEn && loaded ? LanguageTypeEn : LanguageTypeZh;
    if (englishLoaded)
        *englishLoaded = type == LanguageTypeEn && loaded;
    return true;
}

int Translation::current()
{
    return s_current;
}

QString Translation::currentLanguageName()
{
    // With the English file loaded this returns its translation; otherwise it returns the Chinese
    // source text.
    return tr("简体中文");
}

QTranslator *Translation::installed()
{
    return s_translator.data();
}
