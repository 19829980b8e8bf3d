/*
 * Names, checks, deletes and fills the output files of a web run. The path is derived from the
 * start options alone, so the deleting and the delivering code arrive at the same file. Neither of
 * them looks at the reserved patterns: a caller has to pass the name through refusedOutputName
 * first, or a name such as "zadnyvystup" would reach the program's own pages.
 */
#include "prehledy/base/web_output.h"

#include "common/files.h"
#include "common/paths.h"
#include "common/site.h"

#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace prehledy {

QString webOutputPath(const StartOptions& options, bool pdf) {
    return common::programFolder() + common::safeFileName(options.output_name) +
           (pdf ? u".pdf"_s : u".html"_s);
}

QString webOutputPath(const StartOptions& options) {
    return webOutputPath(options, options.webPdf());
}

// refusedOutputName compiles these in this order and uses the same index to name the pattern in
// its message.
const QStringList& reservedProgramFiles() {
    // The installation puts Tdranel and firmlook beside the program with their own settings,
    // Tdranel's templates "fr3" and its copy folder "kopie"; "pdf" is the program's own folder;
    // "kontrola.fr3" is the template of the catalogue check's report.
    static const QStringList patterns{
        u"zadnyvystup.*"_s, u"chybahodnot.*"_s, u"prazdny_vystup.fr3"_s,
        u"vzor*.fr3"_s,     u"prehledy.ini"_s,  u"prehledy"_s,
        u"sql"_s,           u"skins"_s,         u"pdf"_s,
        u"tdranel"_s,       u"tdranel.ini"_s,   u"dranel.ini"_s,
        u"fr3"_s,           u"kopie"_s,         u"firmlook"_s,
        u"firmlook.ini"_s,  u"kontrola.fr3"_s};
    return patterns;
}

QString refusedOutputName(const QString& outputName, bool english) {
    const QString name = common::safeFileName(outputName);
    if (name.trimmed().isEmpty())
        return english ? u"The output name (/idfile=) is empty: the output would lie in the "
                         u"program folder itself."_s
                       : u"Název výstupu (/idfile=) je prázdný: výstup by ležel přímo ve "
                         u"složce programu."_s;
    // Compiled once, at the first call. The expressions are anchored to the whole name:
    // "vzor*.fr3" takes "vzor_graf.FR3" but not "vzor", and "zadnyvystup.*" leaves
    // "zadnyvystup_1.pdf" free.
    static const std::vector<QRegularExpression> reserved = [] {
        std::vector<QRegularExpression> out;
        for (const QString& p : reservedProgramFiles())
            out.emplace_back(QRegularExpression::wildcardToRegularExpression(p),
                             QRegularExpression::CaseInsensitiveOption);
        return out;
    }();
    // Windows drops trailing dots and blanks of a name, so "chybahodnot. " is "chybahodnot".
    QString bare = name;
    while (!bare.isEmpty() && (bare.back() == u'.' || bare.back() == u' '))
        bare.chop(1);
    const QStringList written{bare, name + u".pdf"_s, name + u".html"_s, name + u".xlsx"_s};
    // For "ChybaHodnot" the bare name matches nothing, but "ChybaHodnot.pdf" matches
    // "chybahodnot.*". The message quotes the name as it was given, and both values go into one
    // arg() call, so a "%2" inside the name is not filled in.
    for (const QString& file : written)
        for (qsizetype i = 0; i < qsizetype(reserved.size()); ++i)
            if (reserved[size_t(i)].match(file).hasMatch())
                return (english ? u"The output name \"%1\" belongs to the program (%2): its "
                                  u"files are never replaced."_s
                                : u"Název výstupu „%1“ patří programu (%2): jeho soubory se "
                                  u"nepřepisují."_s)
                    .arg(outputName, reservedProgramFiles().at(i));
    return QString();
}

void deleteWebOutputs(const StartOptions& options) {
    // Both formats go, since the earlier run may have used the other one. A file that is not there
    // is no error.
    QFile::remove(webOutputPath(options, true));
    QFile::remove(webOutputPath(options, false));
}

bool deliverWebOutput(const StartOptions& options, WebOutputKind kind) {
    const QString base = kind == WebOutputKind::Empty ? u"zadnyvystup"_s : u"chybahodnot"_s;
    const QString source = common::dataFile(base + (options.webPdf() ? u".pdf"_s : u".html"_s));
    const QString target = webOutputPath(options);
    const QString temporary = target + u".part"_s;
    // A leftover of an interrupted run must not be mixed up with the new copy.
    QFile::remove(temporary);
    if (!common::copyFile(source, temporary))
        return false;
    // Until this step the target is untouched, so a failed copy leaves it as it was.
    if (!common::replaceFile(temporary, target)) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

} // namespace prehledy
