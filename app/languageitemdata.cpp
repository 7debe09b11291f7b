/*
 * Defines the process-wide language list, which starts empty.
 */
#include "languageitemdata.h"

QVector<LanguageItemData> g_langList;
