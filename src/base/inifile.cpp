/*
 * Reads and writes single values in an INI file kept as GB18030 text. Each call reads the whole
 * file into lines and uses findSection to find the span of the wanted section. A write then saves
 * every line back through QSaveFile with CRLF endings, so a failed save leaves the old file as it
 * was.
 */
#include "inifile.h"

#include "gb18030.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringList>
#include <optional>

namespace {

constexpr int MaxValueBytes = 2047;

QStringList readLines(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as no lines, so every read falls back and writeString
    // starts a new file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = Gb18030::decode(file.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Drops the empty piece after the final newline, so rewriting the file does not add a blank
    // line each time.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

std::optional<QString> sectionName(const QString &line)
{
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']')))
        return trimmed.mid(1, trimmed.size() - 2).trimmed();
    return std::nullopt;
}

bool isKeyLine(const QString &line, const QString &key)
{
    const int equals = line.indexOf(QLatin1Char('='));
    // equals > 0 skips lines without = and lines starting with =, whose key would be empty.
    return equals > 0 && line.left(equals).trimmed().compare(key, Qt::CaseInsensitive) == 0;
}

// The index of the section's header line and the index just past its last line.
struct SectionSpan {
    int header = -1;
    int end = -1;
};

SectionSpan findSection(const QStringList &lines, const QString &section)
{
    SectionSpan span;
    for (int i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines.at(i));
        if (!name)
            continue;
        // Once the wanted header is found, the next header of any name ends the span, so a later
        // section with the same name is never reached.
        if (span.header >= 0) {
            span.end = i;
            return span;
        }
        if (name->compare(section, Qt::CaseInsensitive) == 0)
            span.header = i;
    }
    if (span.header >= 0)
        span.end = lines.size();
    return span;
}

QString limitToMaxBytes(const QString &value)
{
    const QByteArray bytes = Gb18030::encode(value);
    if (bytes.size() <= MaxValueBytes)
        return value;
    // A stateful decoder drops a character cut in half at the end.
    QStringDecoder decoder("GB18030");
    // A value cut at byte 2047 in the middle of a two-byte character keeps only the 2046 bytes
    // before it.
    return decoder.decode(bytes.left(MaxValueBytes));
}

QString unquoted(const QString &value)
{
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

QString IniFile::readString(const QString &section, const QString &key, const QString &fallback) const
{
    const QStringList lines = readLines(m_path);
    const SectionSpan span = findSection(lines, section);
    // A missing section leaves header at -1, and the loop condition then stops before any line is
    // read.
    for (int i = span.header + 1; span.header >= 0 && i < span.end; ++i) {
        const QString &line = lines.at(i);
        // The value is everything after the first =, so an = inside the value is kept.
        if (isKeyLine(line, key))
            return limitToMaxBytes(unquoted(line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed()));
    }
    return fallback;
}

bool IniFile::readBool(const QString &section, const QString &key, bool fallback) const
{
    const QString value = readString(section, key, QString());
    if (value == QLatin1String("1"))
        return true;
    if (value == QLatin1String("0"))
        return false;
    return fallback;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value) const
{
    QStringList lines = readLines(m_path);
    const QString entry = key + QLatin1Char('=') + value;
    SectionSpan span = findSection(lines, section);
    if (span.header < 0) {
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
    } else {
        int found = -1;
        for (int i = span.header + 1; i < span.end && found < 0; ++i) {
            if (isKeyLine(lines.at(i), key))
                found = i;
        }
        if (found >= 0) {
            // Only the first matching key line is replaced; later duplicates stay as they were.
            lines[found] = entry;
        } else {
            int insertAt = span.end;
            // Steps back over trailing blank lines, so a new key follows the section's last entry
            // and the blank line before the next header stays where it was.
            while (insertAt > span.header + 1 && lines.at(insertAt - 1).trimmed().isEmpty())
                --insertAt;
            lines.insert(insertAt, entry);
        }
    }
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(Gb18030::encode(lines.join(QLatin1String("\r\n")) + QLatin1String("\r\n")));
    return file.commit();
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value) const
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
