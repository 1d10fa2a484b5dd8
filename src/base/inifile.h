#pragma once
// A Windows-style INI file in GB18030 text. Every call opens the file, reads or writes, and
// closes it again: nothing is cached, so a value written by one window is seen by the next.

#include <QString>

class IniFile {
public:
    explicit IniFile(const QString &path) : m_path(path) {}

    // A missing file, section or key gives `fallback`. At most the first 2047 bytes of a
    // value are read. Section and key names match without regard to ASCII case.
    QString readString(const QString &section, const QString &key, const QString &fallback) const;
    // "1" is yes, "0" is no; anything else (or nothing) gives `fallback`.
    bool readBool(const QString &section, const QString &key, bool fallback) const;
    // Creates the file, section or key as needed and keeps every other line as it was.
    bool writeString(const QString &section, const QString &key, const QString &value) const;
    bool writeBool(const QString &section, const QString &key, bool value) const;

private:
    QString m_path;
};
