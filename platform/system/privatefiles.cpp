/*
 * Keeps files private to the owner with raw POSIX calls on native byte paths. It offers a umask
 * for everything made later, creation of 0700 folders one level or a whole path at a time, a mode
 * fix for one file or folder, and a recursive walk. The walk strips group and other bits from
 * whatever the effective user owns.
 */
#include "privatefiles.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QSettings>

#include <cerrno>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {

bool isDirectory(const QByteArray &path)
{
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder here.
    return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Only removes group and other bits: what the owner may do stays as it was.
bool stripOthers(const QByteArray &path, const struct stat &st, QStringList &changed)
{
    // The mode already has no group or other bits, so nothing changes and nothing is recorded.
    if ((st.st_mode & 077) == 0)
        return true;
    // Masking with 07700 keeps the owner bits and the setuid, setgid and sticky bits: 0755 becomes
    // 0700 and 0644 becomes 0600.
    if (::chmod(path.constData(), st.st_mode & 07700) != 0)
        return false;
    changed << QFile::decodeName(path);
    return true;
}

// A deep tree here is not ours; the limit only keeps a loop of bind mounts from running away.
constexpr int kMaxDepth = 16;

void tightenBelow(const QByteArray &dir, int depth, uid_t owner, QStringList &changed)
{
    // Depth counts levels below the root, so the walk goes at most 17 levels deep.
    if (depth > kMaxDepth)
        return;
    const QStringList names =
        QDir(QFile::decodeName(dir)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        const QByteArray path = dir + '/' + QFile::encodeName(name);
        struct stat st;
        // lstat reports a symbolic link as a link, so neither branch below matches it and it is
        // skipped. Entries that vanished or belong to someone else are skipped too.
        if (::lstat(path.constData(), &st) != 0 || st.st_uid != owner)
            continue;
        if (S_ISDIR(st.st_mode)) {
            // The folder's own bits are stripped before its contents are listed. A failed chmod is
            // ignored and the walk goes on.
            stripOthers(path, st, changed);
            tightenBelow(path, depth + 1, owner, changed);
        } else if (S_ISREG(st.st_mode)) {
            stripOthers(path, st, changed);
        }
    }
}

} // namespace

void restrictNewFilesToOwner()
{
    ::umask(077);
}

bool makePrivateDir(const QString &path)
{
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    if (isDirectory(native))
        return true;
    // Another process may create the folder between the check and mkdir. EEXIST is still success
    // if the result is a folder.
    if (::mkdir(native.constData(), kPrivateDirMode) != 0)
        return errno == EEXIST && isDirectory(native);
    // Exactly 0700 whatever the process's umask left of it.
    ::chmod(native.constData(), kPrivateDirMode);
    return true;
}

bool makePrivatePath(const QString &path)
{
    // A relative path is resolved against the current directory and cleaned, so no ".", ".." or
    // doubled slash reaches the loop.
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (isDirectory(QFile::encodeName(clean)))
        return true;
    // Each slash ends one level: "/a/b" makes "/a" and then "/a/b". Levels that already exist are
    // accepted untouched, and a failure stops the loop with the earlier levels left in place.
    int from = clean.startsWith('/') ? 1 : 0;
    for (;;) {
        const int slash = clean.indexOf('/', from);
        const QString level = slash < 0 ? clean : clean.left(slash);
        if (!level.isEmpty() && !makePrivateDir(level))
            return false;
        if (slash < 0)
            return true;
        from = slash + 1;
    }
}

bool restrictToOwner(QFileDevice &file)
{
    const int fd = file.handle();
    // The handle is -1 when the device is not open or has no descriptor.
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return false;
    return ::fchmod(fd, S_ISDIR(st.st_mode) ? kPrivateDirMode : kPrivateFileMode) == 0;
}

bool restrictToOwner(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat st;
    if (::lstat(native.constData(), &st) != 0)
        return false;
    if (S_ISDIR(st.st_mode))
        return ::chmod(native.constData(), kPrivateDirMode) == 0;
    if (S_ISREG(st.st_mode))
        return ::chmod(native.constData(), kPrivateFileMode) == 0;
    // Anything else, including a symbolic link, is left unchanged and reports false.
    return false;
}

void keepSettingsPrivate(QSettings &settings)
{
    // The sync writes the file first so that its mode can be set. A store that has produced no
    // file is left alone.
    settings.sync();
    const QFileInfo file(settings.fileName());
    if (!file.exists())
        return;
    // The folder is fixed first, then the file. Both results are ignored.
    restrictToOwner(file.absolutePath());
    restrictToOwner(file.absoluteFilePath());
}

QStringList tightenTree(const QString &root)
{
    QStringList changed;
    const QByteArray native = QFile::encodeName(QDir::cleanPath(root));
    struct stat st;
    // The folder itself may be a link the user made to another disk; what lies below is not followed.
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
        return changed;
    stripOthers(native, st, changed);
    tightenBelow(native, 0, ::geteuid(), changed);
    return changed;
}

} // namespace platform
