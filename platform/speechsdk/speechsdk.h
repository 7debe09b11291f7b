#pragma once

// Our speech layer: configurations, audio inputs, the translation recogniser, the conversation
// transcriber and the phrase list, talking to the speech service over a websocket (SPEECHSDK_ENDPOINT).
// Objects are held by shared pointers; failures raise standard exceptions; events arrive on the layer's
// own threads (see recognizer.h).

#include "audioconfig.h"
#include "audiostreamformat.h"
#include "autodetectsourcelanguageconfig.h"
#include "autodetectsourcelanguageresult.h"
#include "conversationtranscriber.h"
#include "eventargs.h"
#include "eventsignal.h"
#include "phraselistgrammar.h"
#include "propertycollection.h"
#include "pushaudioinputstream.h"
#include "recognitionresult.h"
#include "recognizer.h"
#include "speechconfig.h"
#include "speechenums.h"
#include "speechtranslationconfig.h"
#include "transcriptionresults.h"
#include "translationrecognizer.h"
#include "translationresults.h"
