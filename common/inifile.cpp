/*
 * Keeps a settings file as a list of its text lines and answers each lookup by scanning them, so
 * comments, blank lines and their order survive a rewrite. A lookup finds the section's header,
 * then its end, then the key between the two; what the file's own lines lack is asked of a second
 * IniFile holding the defaults. Changes alter only the own lines in memory, and nothing reaches
 * the disk before save(). The flag unreadable_, set while reading, decides whether save() may
 * write at all.
 */
#include "common/inifile.h"

#include "common/codec.h"
#include "common/files.h"
#include "common/site.h"

#include <QFileInfo>

namespace common {
namespace {

// Blanks outside and inside the brackets are dropped: " [ Drives ] " gives "Drives". "[]" is a
// header with an empty name. name is set only when the result is true.
bool isHeader(const QString& line, QString* name = nullptr) {
    QString t = line.trimmed();
    if (t.size() < 2 || !t.startsWith(u'[') || !t.endsWith(u']'))
        return false;
    if (name)
        *name = t.mid(1, t.size() - 2).trimmed();
    return true;
}

// Key of a "key=value" line; empty for comments and lines without '='.
QString lineKey(const QString& line) {
    QString t = line.trimmed();
    if (t.startsWith(u';'))
        return {};
    qsizetype eq = t.indexOf(u'=');
    // A line such as "=5" has its '=' at index 0 and so counts as a line without a key.
    return eq <= 0 ? QString() : t.left(eq).trimmed();
}

} // namespace

IniFile::IniFile(const QString& path) : IniFile(path, true) {}

IniFile IniFile::withoutDefaults(const QString& path) {
    return IniFile(path, false);
}

IniFile::IniFile(const QString& path, bool withDefaults) : path_(path) {
    if (withDefaults) {
        const QString defaults = defaultsFor(path);
        // The defaults are built with false, so the chain ends after one level, and the comparison
        // keeps a file from being its own default. The private constructor is out of reach for
        // make_shared, hence the temporary moved into it.
        if (!defaults.isEmpty() && QFileInfo(defaults) != QFileInfo(path))
            defaults_ = std::make_shared<const IniFile>(IniFile(defaults, false));
    }
    bool ok = false;
    QString text = readCp1250File(path, &ok);
    existed_ = ok;
    // A file that is there but cannot be read must not be replaced by the few keys set later.
    unreadable_ = !ok && QFileInfo::exists(path);
    lines_ = splitLines(text);
}

// The file's own path is reported before that of its defaults.
QString IniFile::unreadablePath() const {
    if (unreadable_)
        return path_;
    return defaults_ ? defaults_->unreadablePath() : QString();
}

// The first header of that name wins; a section repeated further down is not searched for keys.
qsizetype IniFile::sectionLine(const QString& section) const {
    QString name;
    for (qsizetype i = 0; i < lines_.size(); ++i)
        if (isHeader(lines_[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

qsizetype IniFile::sectionEnd(qsizetype header) const {
    qsizetype i = header + 1;
    while (i < lines_.size() && !isHeader(lines_[i]))
        ++i;
    return i;
}

qsizetype IniFile::keyLine(const QString& section, const QString& key) const {
    qsizetype header = sectionLine(section);
    if (header < 0)
        return -1;
    qsizetype end = sectionEnd(header);
    for (qsizetype i = header + 1; i < end; ++i)
        if (lineKey(lines_[i]).compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool IniFile::hasSection(const QString& section) const {
    return sectionLine(section) >= 0 || (defaults_ && defaults_->hasSection(section));
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    return keyLine(section, key) >= 0 || (defaults_ && defaults_->hasKey(section, key));
}

QString IniFile::value(const QString& section, const QString& key,
                       const QString& defaultValue) const {
    qsizetype i = keyLine(section, key);
    // Only a key missing here falls through to the defaults. An own line "key=" yields an empty
    // text and still hides the default file's value.
    if (i < 0)
        return defaults_ ? defaults_->value(section, key, defaultValue) : defaultValue;
    const QString& line = lines_[i];
    // Cut at the first '=', so "a=b=c" has the value "b=c".
    return line.mid(line.indexOf(u'=') + 1).trimmed();
}

// A missing key reads as an empty text, which toInt refuses just as it does "12px"; both give
// defaultValue.
int IniFile::intValue(const QString& section, const QString& key, int defaultValue) const {
    bool ok = false;
    int v = value(section, key).toInt(&ok);
    return ok ? v : defaultValue;
}

QStringList IniFile::sections() const {
    QStringList out;
    QString name;
    for (const QString& line : lines_)
        if (isHeader(line, &name))
            out << name;
    if (defaults_)
        for (const QString& other : defaults_->sections())
            if (!out.contains(other, Qt::CaseInsensitive))
                out << other;
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    qsizetype header = sectionLine(section);
    if (header >= 0) {
        qsizetype end = sectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            QString k = lineKey(lines_[i]);
            if (!k.isEmpty())
                out << k;
        }
    }
    if (defaults_)
        for (const QString& other : defaults_->keys(section))
            if (!out.contains(other, Qt::CaseInsensitive))
                out << other;
    return out;
}

// Searches the own lines only, so a key known just from the defaults is added here and overrides
// them from then on. An existing line is replaced whole, with the key spelled as given.
void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    QString line = key + u'=' + value;
    qsizetype i = keyLine(section, key);
    if (i >= 0) {
        lines_[i] = line;
        return;
    }
    qsizetype header = sectionLine(section);
    if (header < 0) {
        if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty())
            lines_ << QString();
        lines_ << u'[' + section + u']' << line;
        return;
    }
    // After the last non-empty line of the section.
    qsizetype at = sectionEnd(header);
    // With the lines "[A]", "x=1", "", "[B]", a new key in A starts at 3 and moves back to 2,
    // above the blank line. The bound header + 1 keeps it below the header of an empty section.
    while (at > header + 1 && lines_[at - 1].trimmed().isEmpty())
        --at;
    lines_.insert(at, line);
}

// Afterwards a value from the defaults, or from a second line of the same key, shows through.
void IniFile::removeKey(const QString& section, const QString& key) {
    qsizetype i = keyLine(section, key);
    if (i >= 0)
        lines_.removeAt(i);
}

void IniFile::removeSection(const QString& section) {
    qsizetype header = sectionLine(section);
    if (header < 0)
        return;
    qsizetype end = sectionEnd(header);
    // Comments and blank lines up to the next header go as well; the section in the defaults stays
    // visible.
    lines_.erase(lines_.begin() + header, lines_.begin() + end);
}

bool IniFile::save() const {
    return !unreadable_ && writeFileAtomically(path_, toCp1250Lines(lines_));
}

} // namespace common
