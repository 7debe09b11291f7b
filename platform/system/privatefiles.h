#pragma once

#include <QString>
#include <QStringList>

class QFileDevice;
class QSettings;

// The client's data and settings hold a class's audio, its logs and the account's store: on a shared
// machine they are for the user who runs the client alone. Folders we make are 0700 and files 0600.
namespace platform {

constexpr unsigned kPrivateDirMode = 0700;
constexpr unsigned kPrivateFileMode = 0600;

// Files and folders made from now on by anything in the process (Qt, spdlog, the web engine) get no
// group or other bits. Called first thing at start-up.
void restrictNewFilesToOwner();

// One folder level, made 0700 when missing. True when the path is a folder afterwards (an existing one is
// left as it is: tightening is start-up's business).
bool makePrivateDir(const QString &path);
// Every missing level of the path, each made 0700.
bool makePrivatePath(const QString &path);

// An open file (by its descriptor) or a path: 0600 for a file, 0700 for a folder. Symbolic links are
// never followed. False when the mode could not be set.
bool restrictToOwner(QFileDevice &file);
bool restrictToOwner(const QString &path);

// A per-user settings store after a write: synced, its file 0600 and the folder that holds it (the
// organisation's, made by QSettings) 0700.
void keepSettingsPrivate(QSettings &settings);

// The folder and everything below it that belongs to us: folders 0700, files 0600. Symbolic links inside
// are not followed; entries of another owner are left alone. Returns the paths whose mode was changed.
QStringList tightenTree(const QString &root);

} // namespace platform
