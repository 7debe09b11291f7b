#include "translation.h"

#include "common.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTranslator>

namespace {
QTranslator *s_translator = nullptr;
int s_current = LanguageTypeZh;
} // namespace

bool Translation::apply(int languageType)
{
    const int type = Common::normalizeLanguageType(languageType);
    if (s_translator) {
        QCoreApplication::removeTranslator(s_translator);
        delete s_translator;
        s_translator = nullptr;
    }
    s_current = LanguageTypeZh;
    if (type != LanguageTypeEn)
        return true;
    auto *translator = new QTranslator();
    if (!translator->load(":/resources/tr/tr_en.qm")) {
        qWarning() << "Translation::apply, cannot load :/resources/tr/tr_en.qm";
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    s_translator = translator;
    s_current = LanguageTypeEn;
    return true;
}

int Translation::current()
{
    return s_current;
}

QString Translation::currentLanguageName()
{
    return tr("简体中文");
}
