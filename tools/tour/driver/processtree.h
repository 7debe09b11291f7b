#pragma once

// Resident memory of a process and of the processes it started, from /proc.

#include <QtGlobal>

namespace processtree {

// Whether the process runs: it exists and has not ended (an ended one waiting for its parent counts as gone).
bool alive(qint64 pid);
// VmRSS of one process in KiB; -1 when it is gone.
qint64 residentKiB(qint64 pid);
// The same summed over the process and all its descendants.
qint64 residentTreeKiB(qint64 pid);

} // namespace processtree
