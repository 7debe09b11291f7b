/*
 * Registers SentenceInfo as a Qt meta-type once and returns its id.
 */
#include "sentenceinfo.h"

int SentenceInfo::registerMetaType()
{
    static const int id = qRegisterMetaType<SentenceInfo>("SentenceInfo");
    return id;
}
