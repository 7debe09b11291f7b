#pragma once

#include <QByteArray>
#include <QString>

// Changes one key of an INI file the way a person would with an editor: only that key's value changes,
// every other byte (comments, blank lines, the order of keys, spacing, values such as "57,92,98,104",
// line endings) stays as it was. QSettings would rewrite the whole file in its own form.
class IniFileEdit
{
public:
    // The text with key of section set to value. An existing line keeps its spacing and any comment after
    // the value; a missing key gets a line after the section's last key; a missing section is appended.
    // Every line of the key in the section changes (a duplicate would otherwise win on the next read).
    static QByteArray withValue(const QByteArray &ini, const QString &section, const QString &key,
                                const QString &value);

    // Writes the change to the file (created when missing) through a temporary file renamed over it, so a
    // crash never leaves half a file. False, with the reason in error, when the file cannot be written.
    static bool setValue(const QString &path, const QString &section, const QString &key, const QString &value,
                         QString *error = nullptr);

    // Whether the file could be written now (its folder, when it does not exist yet).
    static bool isWritable(const QString &path);
};
