#pragma once

// Sets the interface language (with its translation) for one test and puts Chinese back afterwards.

#include "common.h"
#include "translation.h"

struct InterfaceLanguage
{
    explicit InterfaceLanguage(int type)
    {
        g_languageType = type;
        Translation::apply(type);
    }
    ~InterfaceLanguage()
    {
        g_languageType = LanguageTypeZh;
        Translation::apply(LanguageTypeZh);
    }
};
