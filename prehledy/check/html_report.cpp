// The check's HTML report: one page with its style inside, written as well-formed XHTML (every
// text escaped: findings quote SQL and names from the catalogue), so that browsers and XML
// readers both take it.

#include "prehledy/check/check_report.h"
#include "prehledy/check/report_texts.h"

#include "common/files.h"
#include "common/text.h"

namespace check {
namespace {

using namespace report;

// The text goes into the style element through raw(), unescaped, so it must stay free of "<" and
// "&" or the page is no longer well-formed XML. The class names error, warning and not_checked are
// the ones severityName() returns, which definitionSection() writes on its rows; a renamed
// severity loses its colours unless the selectors change with it.
const QString style = uR"(
:root{--error:#c62828;--error-bg:#fdecea;--warning:#9a5b00;--warning-bg:#fff3dc;
--not_checked:#4f6470;--not_checked-bg:#eceff2;--ok:#2e7d32;--ok-bg:#e8f5e9;--line:#e1e6ec}
*{box-sizing:border-box}
body{margin:0;background:#f3f5f8;color:#1d2733;
font:14px/1.45 "Segoe UI",Tahoma,Arial,"Liberation Sans",sans-serif}
.page{max-width:1120px;margin:0 auto;padding:24px 28px 48px}
h1{margin:0 0 8px;font-size:26px}
h2{font-size:17px;margin:0}
.meta{display:flex;flex-wrap:wrap;gap:4px 28px;margin:0;color:#4a5866}
.meta dt{display:inline;font-weight:600}
.meta dd{display:inline;margin:0 0 0 6px}
.summary{display:flex;flex-wrap:wrap;gap:12px;margin:20px 0 8px}
.summary div{flex:1 1 140px;background:#fff;border-radius:6px;padding:10px 14px;
border-top:4px solid #8795a3;box-shadow:0 1px 2px rgba(0,0,0,.08)}
.summary .n{display:block;font-size:28px;font-weight:700;line-height:1.2}
.summary .error{border-color:var(--error)}.summary .error .n{color:var(--error)}
.summary .warning{border-color:var(--warning)}.summary .warning .n{color:var(--warning)}
.summary .not_checked{border-color:var(--not_checked)}
.legend{color:#5b6875;font-size:12.5px;margin:0 0 18px}
nav,section.definition,section.clean{background:#fff;border-radius:6px;margin:14px 0;
box-shadow:0 1px 2px rgba(0,0,0,.08)}
nav{padding:12px 16px}
nav h2,section.clean h2{margin-bottom:8px}
nav ol,section.clean ul{list-style:none;margin:0;padding:0;columns:3 19em;column-gap:24px}
nav li,section.clean li{break-inside:avoid;white-space:nowrap;overflow:hidden;
text-overflow:ellipsis;padding:1px 0}
nav a{color:inherit;text-decoration:none}
nav a:hover{text-decoration:underline}
.mark{display:inline-block;width:1.4em;text-align:center;font-weight:700}
.id{font-variant-numeric:tabular-nums;color:#5b6875;margin-right:.4em}
li.error .mark{color:var(--error)}li.warning .mark{color:var(--warning)}
li.not_checked .mark{color:var(--not_checked)}li.ok .mark{color:var(--ok)}
section.definition{border-left:5px solid var(--not_checked);overflow:hidden}
section.definition.error{border-left-color:var(--error)}
section.definition.warning{border-left-color:var(--warning)}
section.definition h2{padding:10px 14px;display:flex;gap:12px;align-items:baseline}
section.definition h2 .title{flex:1}
.badge{font-size:12.5px;font-weight:600;padding:2px 8px;border-radius:10px;white-space:nowrap}
.badge.error{color:var(--error);background:var(--error-bg)}
.badge.warning{color:var(--warning);background:var(--warning-bg)}
.badge.not_checked{color:var(--not_checked);background:var(--not_checked-bg)}
table{width:100%;border-collapse:collapse;table-layout:fixed}
col.severity{width:8.5em}col.where{width:14em}
th,td{padding:6px 12px;text-align:left;vertical-align:top;border-top:1px solid var(--line)}
th{font-size:12px;font-weight:600;color:#5b6875;background:#f8f9fb}
td.severity{font-weight:600}
tr.error td.severity{color:var(--error);background:var(--error-bg)}
tr.warning td.severity{color:var(--warning);background:var(--warning-bg)}
tr.not_checked td.severity{color:var(--not_checked);background:var(--not_checked-bg)}
td.where code{font:12.5px/1.4 "DejaVu Sans Mono",Consolas,monospace;overflow-wrap:anywhere}
td.where .kind{display:block;color:#8793a0;font-size:11.5px}
td.text{white-space:pre-wrap;overflow-wrap:anywhere}
section.clean{padding:12px 16px}
section.clean li .mark{color:var(--ok)}
)"_s;

// Clean leaves the switch for the common return, so the check mark is also what a value outside
// the enum would get.
QString markSymbol(Mark mark) {
    switch (mark) {
    case Mark::Error:
        return u"✖"_s;
    case Mark::Warning:
        return u"▲"_s;
    case Mark::NotChecked:
        return u"?"_s;
    case Mark::Clean:
        break;
    }
    return u"✔"_s;
}

// Collects the markup in one string. Each writing method returns the page itself, so a chain of
// calls reads in the order of the output, and the choice between raw() and text() decides whether
// a piece is escaped.
class Page {
public:
    // Reserves 1 << 20 = 1048576 UTF-16 units, about 2 MB, so that a long report does not keep
    // reallocating while small pieces are appended.
    explicit Page(bool english) : english_(english) { html_.reserve(1 << 20); }

    // Appends without escaping. The callers pass literals, the style, and class names or symbols
    // chosen by an enum value; a text from the catalogue put in here could break the page's
    // structure.
    Page& raw(const QString& markup) {
        html_ += markup;
        return *this;
    }
    // The way in for strings of the result (titles, places, SQL quoted in findings): a "<" in a
    // statement has to arrive as text and not open an element.
    Page& text(const QString& text) {
        html_ += common::escapeXmlText(text);
        return *this;
    }
    // Uses the language fixed when the page was made, while texts such as countsText() get their
    // own flag; writeHtml() passes the same value to both, or the page would mix languages.
    Page& caption(const Wording& wording) { return text(wording.pick(english_)); }
    Page& number(qint64 n) {
        html_ += QString::number(n);
        return *this;
    }
    const QString& html() const { return html_; }

private:
    QString html_;
    bool english_;
};

// The bare names such as database and server are the captions, while the members of result are the
// values shown beside them.
void header(Page& p, const CheckResult& result, bool english) {
    p.raw(u"<header><h1>"_s).caption(title).raw(u"</h1><dl class=\"meta\">"_s);
    const auto item = [&p](const Wording& caption, const QString& value) {
        p.raw(u"<div><dt>"_s)
            .caption(caption)
            .raw(u"</dt><dd>"_s)
            .text(value)
            .raw(u"</dd></div>"_s);
    };
    item(database, result.database);
    item(server, result.server);
    item(checkedAt, result.checkedAt);
    item(duration, durationText(result.milliseconds, english));
    p.raw(u"</dl></header>\n"_s);

    p.raw(u"<div class=\"summary\">"_s);
    // The class picks the box's colour in the style. "all" and "ok" have no rule of their own
    // there, so those boxes keep the neutral grey border.
    const auto count = [&p](const QString& cls, const Wording& caption, int n) {
        p.raw(u"<div class=\""_s + cls + u"\"><span class=\"n\">"_s)
            .number(n)
            .raw(u"</span>"_s)
            .caption(caption)
            .raw(u"</div>"_s);
    };
    // The first two boxes count definitions, the other three count findings. A single definition
    // with two errors and one warning gives 1, 1, 2, 1, 0.
    count(u"all"_s, definitions, int(result.definitions.size()));
    // Turns red only when some definition has an error; the boxes below keep their colour even at
    // 0.
    count(result.definitionsWithErrors() ? u"error"_s : u"ok"_s, withErrors,
          result.definitionsWithErrors());
    count(u"error"_s, errors, result.count(Severity::Error));
    count(u"warning"_s, warnings, result.count(Severity::Warning));
    count(u"not_checked"_s, notChecked, result.count(Severity::NotChecked));
    p.raw(u"</div>\n<p class=\"legend\">"_s).caption(legend).raw(u"</p>\n"_s);
}

// Lists the definitions with and without findings in the order of the result. Each entry links to
// "#d" plus the id, and the target is written by definitionSection() or cleanSection(): id 12
// links to "#d12" and its section or list item has the id "d12". Changing the prefix in one place
// breaks the links.
void contentsList(Page& p, const CheckResult& result, bool english) {
    p.raw(u"<nav><h2>"_s).caption(contents).raw(u"</h2><ol>\n"_s);
    for (const DefinitionResult& d : result.definitions) {
        const Mark mark = markOf(d);
        p.raw(u"<li class=\""_s + markName(mark) + u"\" title=\""_s)
            .text(countsText(d, english))
            .raw(u"\"><a href=\"#d"_s)
            .number(d.id)
            .raw(u"\"><span class=\"mark\">"_s + markSymbol(mark) + u"</span><span class=\"id\">"_s)
            .number(d.id)
            .raw(u"</span>"_s)
            .text(d.title)
            .raw(u"</a></li>\n"_s);
    }
    p.raw(u"</ol></nav>\n"_s);
}

// Expects a definition with findings, which writeHtml() makes sure of; without them the table
// would have a head and no rows. The same class colours the section's left edge and the badge with
// the counts.
void definitionSection(Page& p, const DefinitionResult& d, bool english) {
    const Mark mark = markOf(d);
    const QString cls = markName(mark);
    // The style sets the table to a fixed layout, so the widths come from the first two col
    // elements and the text column takes what is left, whatever the length of the findings.
    p.raw(u"<section class=\"definition "_s + cls + u"\" id=\"d"_s)
        .number(d.id)
        .raw(u"\"><h2><span class=\"id\">"_s)
        .number(d.id)
        .raw(u"</span><span class=\"title\">"_s)
        .text(d.title)
        .raw(u"</span><span class=\"badge "_s + cls + u"\">"_s)
        .text(countsText(d, english))
        .raw(u"</span></h2>\n<table><colgroup><col class=\"severity\"/><col class=\"where\"/>"
             u"<col/></colgroup><thead><tr><th>"_s)
        .caption(severity)
        .raw(u"</th><th>"_s)
        .caption(where)
        .raw(u"</th><th>"_s)
        .caption(finding)
        .raw(u"</th></tr></thead><tbody>\n"_s);
    // Rows keep the order in which the checks appended their findings. The class uses the fixed
    // name from severityName(), the visible word the caption in the page's language.
    for (const Finding& f : d.findings) {
        p.raw(u"<tr class=\""_s + severityName(f.severity) + u"\"><td class=\"severity\">"_s)
            .text(severityCaption(f.severity, english))
            .raw(u"</td><td class=\"where\"><code>"_s)
            .text(f.where)
            .raw(u"</code><span class=\"kind\">"_s)
            .text(f.kind)
            .raw(u"</span></td><td class=\"text\">"_s)
            .text(f.text)
            .raw(u"</td></tr>\n"_s);
    }
    p.raw(u"</tbody></table></section>\n"_s);
}

// Goes through the definitions twice, because the heading shows the number of clean ones before
// the list itself is written.
void cleanSection(Page& p, const CheckResult& result) {
    int n = 0;
    for (const DefinitionResult& d : result.definitions)
        n += d.findings.isEmpty() ? 1 : 0;
    // With no clean definition the whole section is left out, not shown with a 0.
    if (n == 0)
        return;
    p.raw(u"<section class=\"clean\"><h2>"_s)
        .caption(clean)
        .raw(u" ("_s)
        .number(n)
        .raw(u")</h2><ul>\n"_s);
    for (const DefinitionResult& d : result.definitions) {
        if (!d.findings.isEmpty())
            continue;
        // Carries the same "d" id as a full section would, so that the link from the contents also
        // finds a definition without findings.
        p.raw(u"<li id=\"d"_s)
            .number(d.id)
            .raw(u"\"><span class=\"mark\">"_s + markSymbol(Mark::Clean) +
                 u"</span><span class=\"id\">"_s)
            .number(d.id)
            .raw(u"</span>"_s)
            .text(d.title)
            .raw(u"</li>\n"_s);
    }
    p.raw(u"</ul></section>\n"_s);
}

} // namespace

// Builds the page completely in memory before the file is touched. A failed write leaves as the
// exception that cannotWrite() makes from the path and the reason.
void writeHtml(const CheckResult& result, const QString& path, bool english) {
    Page p(english);
    p.raw(u"<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\""_s +
          (english ? u"en"_s : u"cs"_s) + u"\">\n<head><meta charset=\"utf-8\"/>"_s +
          u"<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"/><title>"_s)
        .caption(title)
        .raw(u" – "_s)
        .text(result.database)
        .raw(u"</title><style>"_s + style + u"</style></head>\n<body><div class=\"page\">\n"_s);
    header(p, result, english);
    // Without definitions one sentence takes the place of the contents; the loop and
    // cleanSection() below then add nothing.
    if (result.definitions.isEmpty())
        p.raw(u"<p>"_s).caption(noDefinitions).raw(u"</p>\n"_s);
    else
        contentsList(p, result, english);
    // Definitions with findings come first in full and the clean ones follow together at the end,
    // so the body's order can differ from that of the contents.
    for (const DefinitionResult& d : result.definitions)
        if (!d.findings.isEmpty())
            definitionSection(p, d, english);
    cleanSection(p, result);
    p.raw(u"</div></body></html>\n"_s);
    QString reason;
    // UTF-8 agrees with the meta charset above, and it is also what an XML reader assumes for a
    // document without an XML declaration.
    if (!common::writeFileAtomically(path, p.html().toUtf8(), &reason))
        throw cannotWrite(path, reason);
}

} // namespace check
