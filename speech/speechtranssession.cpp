#include "speechtrans.h"

#include <QDebug>

#include <stdexcept>

// Placeholder until the speech SDK layer is linked in.
void SpeechTrans::recognizeSpeechTrans(bool &bContinueRecog, bool &bStopRecog)
{
    throw std::runtime_error("speech SDK layer not available");
}
