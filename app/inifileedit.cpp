#include "inifileedit.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSaveFile>

#include <unistd.h>

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A value as the INI reader takes it back: plain when it holds nothing the reader treats specially,
// quoted (with its quotes and backslashes escaped) otherwise.
QByteArray encodeValue(const QString &value)
{
    const QByteArray utf8 = value.toUtf8();
    bool plain = true;
    for (char c : utf8) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '_' || c == '-' || c == '/' || c == ':';
        plain = plain && ok;
    }
    if (plain)
        return utf8;
    QByteArray out = "\"";
    for (char c : utf8) {
        if (c == '"' || c == '\\')
            out += '\\';
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out + "\"";
}

// The section a header line names, or a null array when the line is no header.
QByteArray sectionOf(const QByteArray &trimmed)
{
    if (!trimmed.startsWith('['))
        return QByteArray();
    const int end = trimmed.indexOf(']');
    if (end < 0)
        return QByteArray();
    return trimmed.mid(1, end - 1).trimmed();
}

// The line with its value replaced: the blanks around the value and a comment after it stay.
QByteArray replaceValue(const QByteArray &line, int eq, const QByteArray &encoded)
{
    const int stop = line.endsWith('\r') ? line.size() - 1 : line.size();
    int start = eq + 1;
    while (start < stop && isBlank(line.at(start)))
        ++start;
    int end = start;
    bool quoted = false;
    for (int i = start; i < stop; ++i) {
        const char c = line.at(i);
        if (quoted && c == '\\') {
            ++i;
            end = qMin(i + 1, stop);
            continue;
        }
        if (c == '"')
            quoted = !quoted;
        else if (c == ';' && !quoted)
            break;
        end = i + 1;
    }
    while (end > start && isBlank(line.at(end - 1)))
        --end;
    return line.left(start) + encoded + line.mid(end);
}

} // namespace

QByteArray IniFileEdit::withValue(const QByteArray &ini, const QString &section, const QString &key,
                                  const QString &value)
{
    const QByteArray wantedSection = section.toUtf8();
    const QByteArray wantedKey = key.toUtf8();
    const QByteArray encoded = encodeValue(value);
    const bool crlf = ini.contains("\r\n");

    QList<QByteArray> lines = ini.split('\n');
    bool inSection = false;
    bool seenSection = false;
    bool found = false;
    int insertAfter = -1; // the last key line (or the header) of the section's first block
    bool firstBlock = false;
    for (int i = 0; i < lines.size(); ++i) {
        QByteArray &line = lines[i];
        const QByteArray trimmed = line.trimmed();
        const QByteArray header = sectionOf(trimmed);
        if (!header.isNull()) {
            inSection = header == wantedSection;
            firstBlock = inSection && !seenSection;
            if (firstBlock) {
                seenSection = true;
                insertAfter = i;
            }
            continue;
        }
        if (!inSection || trimmed.isEmpty() || trimmed.startsWith(';') || trimmed.startsWith('#'))
            continue;
        const int eq = line.indexOf('=');
        if (eq < 0)
            continue;
        if (firstBlock)
            insertAfter = i;
        if (line.left(eq).trimmed() != wantedKey)
            continue;
        line = replaceValue(line, eq, encoded);
        found = true;
    }
    if (found)
        return lines.join('\n');

    const QByteArray newLine = wantedKey + '=' + encoded + (crlf ? "\r" : "");
    if (seenSection) {
        lines.insert(insertAfter + 1, newLine);
        return lines.join('\n');
    }
    const QByteArray eol = crlf ? "\r\n" : "\n";
    QByteArray out = ini;
    if (!out.isEmpty() && !out.endsWith('\n'))
        out += eol;
    return out + '[' + wantedSection + ']' + eol + wantedKey + '=' + encoded + eol;
}

bool IniFileEdit::isWritable(const QString &path)
{
    const QFileInfo info(path);
    const QString target = info.exists() ? path : info.absolutePath();
    return ::access(QFile::encodeName(target).constData(), W_OK) == 0;
}

bool IniFileEdit::setValue(const QString &path, const QString &section, const QString &key, const QString &value,
                           QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QByteArray before;
    if (QFileInfo::exists(path)) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return fail("cannot read: " + in.errorString());
        before = in.readAll();
    }
    const QByteArray after = withValue(before, section, key, value);
    if (after == before)
        return true;
    // The rename below would replace a file that was made read-only; such a file is left alone.
    if (!isWritable(path))
        return fail("not writable");
    QSaveFile out(path);
    // A file in a folder that cannot take the temporary file is written in place.
    out.setDirectWriteFallback(true);
    if (!out.open(QIODevice::WriteOnly))
        return fail("cannot open: " + out.errorString());
    if (out.write(after) != after.size()) {
        const QString why = out.errorString();
        out.cancelWriting();
        out.commit();
        return fail("cannot write: " + why);
    }
    if (!out.commit())
        return fail("cannot save: " + out.errorString());
    return true;
}
