#include "sharedmemoryprobe.h"

#include <QFile>
#include <QSharedMemory>

#include <sys/ipc.h>
#include <sys/shm.h>

namespace platform {

int sharedMemoryAttachCount(const QSharedMemory &memory)
{
    // Qt's System V back end derives the segment's key from its key file with the project id 'Q'.
    const QByteArray keyFile = QFile::encodeName(memory.nativeKey());
    if (keyFile.isEmpty())
        return -1;
    const key_t key = ftok(keyFile.constData(), 'Q');
    if (key == -1)
        return -1;
    const int id = shmget(key, 0, 0);
    if (id == -1)
        return -1;
    struct shmid_ds ds;
    if (shmctl(id, IPC_STAT, &ds) != 0)
        return -1;
    return static_cast<int>(ds.shm_nattch);
}

} // namespace platform
