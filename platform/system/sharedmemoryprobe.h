#pragma once

class QSharedMemory;

namespace platform {

// How many processes are attached to the System V segment behind an attached QSharedMemory (this one
// included); -1 when it cannot be told. On Linux a segment outlives a process that was killed, so an
// attach that succeeds with a count of 1 found a segment nobody holds any more.
int sharedMemoryAttachCount(const QSharedMemory &memory);

} // namespace platform
