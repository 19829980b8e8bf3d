#pragma once
// Settings files in the INI form of the host applications: cp1250 text, CR LF line ends,
// section and key names compared without letter case, values taken raw (blanks around
// them trimmed, nothing else interpreted). Writing keeps every other line of the file.
// A settings file of the site folder is read over the system-wide default file of the same
// name (common/site.h): its keys win, the others come from the defaults, and writing touches
// the site's file only.

#include <QString>
#include <QStringList>

#include <memory>

namespace common {

class IniFile {
public:
    // Reads the file when it exists; a missing file is an empty settings file.
    explicit IniFile(const QString& path);
    // The file alone, without the system-wide defaults under it.
    static IniFile withoutDefaults(const QString& path);

    const QString& path() const { return path_; }
    bool existed() const { return existed_; }
    // The file (or its system-wide defaults) that is there but could not be read, as when
    // its permissions keep this user out; empty when every file was read.
    QString unreadablePath() const;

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
    IniFile(const QString& path, bool withDefaults);
    // Line index of the section header, -1 when missing.
    qsizetype sectionLine(const QString& section) const;
    // End of the section (index of the next header or the line count).
    qsizetype sectionEnd(qsizetype header) const;
    qsizetype keyLine(const QString& section, const QString& key) const;

    QString path_;
    QStringList lines_;
    std::shared_ptr<const IniFile> defaults_; // the system-wide file under this one, if any
    bool existed_ = false;
    bool unreadable_ = false; // present but not read: save() refuses to overwrite it
};

} // namespace common
