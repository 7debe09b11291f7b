#pragma once

#include <QByteArray>
#include <QtGlobal>

// One entry of the PCM cache: 40 ms of 16 kHz mono 16-bit audio (1280 bytes) and its running number.
struct PcmChunk
{
    qint64 chunkNumber = 0;
    QByteArray pcm;
};
