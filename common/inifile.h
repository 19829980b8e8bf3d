#pragma once
// Settings files in the INI form of the host applications: cp1250 text, CR LF line ends,
// section and key names compared without letter case, values taken raw (blanks around
// them trimmed, nothing else interpreted). Writing keeps every other line of the file.

#include <QString>
#include <QStringList>

namespace common {

class IniFile {
public:
    // Reads the file when it exists; a missing file is an empty settings file.
    explicit IniFile(const QString& path);

    const QString& path() const { return path_; }
    bool existed() const { return existed_; }

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QString value(const QString& section, const QString& key,
                  const QString& defaultValue = QString()) const;
    int intValue(const QString& section, const QString& key, int defaultValue) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    // Changes the first line of the key, or adds it at the end of its section (a new
    // section at the end of the file).
    void setValue(const QString& section, const QString& key, const QString& value);
    void removeKey(const QString& section, const QString& key);
    void removeSection(const QString& section);

    // Writes the lines back in cp1250 with CR LF line ends. False, the file untouched, when it
    // was there but could not be read (its other lines would be lost).
    bool save() const;

private:
    // Line index of the section header, -1 when missing.
    qsizetype sectionLine(const QString& section) const;
    // End of the section (index of the next header or the line count).
    qsizetype sectionEnd(qsizetype header) const;
    qsizetype keyLine(const QString& section, const QString& key) const;

    QString path_;
    QStringList lines_;
    bool existed_ = false;
    bool unreadable_ = false; // present but not read: save() refuses to overwrite it
};

} // namespace common
