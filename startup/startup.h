#pragma once

#include <QStringList>

// The program's start-up: everything main() does, so that the executable stays a thin shell.
int varnoltMain(int argc, char *argv[]);

class QSharedMemory;

// Claims the single-instance segment (1 byte). False when another running copy holds it or it cannot be
// made; a segment left behind by a copy that was killed is taken over.
bool claimSingleInstance(QSharedMemory &shared);

// The single-instance segment's key.
constexpr const char *kSingleInstanceKey = "Varnolt_client_2020";

// The folders that hold this user's data of the client: the data folder, the per-user store's folder,
// and the web engine's storage and cache. Never the program's own folder or a shared home.
QStringList ownFolders();
// Start-up: folders and files there that others could read (made by an older version, or by hand) lose
// their group and other bits.
void tightenOwnFolders();
