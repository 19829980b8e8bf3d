#include "firmlook/elementreader.h"

#include "firmlook/lookuperror.h"

using namespace Qt::StringLiterals;

namespace firmlook {
namespace {

const QString kAddressText = u"D:AT"_s;
const QString kOldAddressOpen = u"<D:Adr_puv"_s;
const QString kOldAddressClose = u"</D:Adr_puv>"_s;

// The first "D:Adr_puv" element, from its opening up to and including its closing tag;
// empty when either is missing or the closing tag comes first.
QString oldAddress(const QString& answer) {
    const qsizetype open = answer.indexOf(kOldAddressOpen);
    const qsizetype close = answer.indexOf(kOldAddressClose);
    if (open < 0 || close < 0)
        return {};
    const qsizetype length = close - open + kOldAddressClose.size();
    return length > 0 ? answer.mid(open, length) : QString();
}

[[noreturn]] void undecodable(const QString& text, qsizetype at) {
    throw LookupError(
        u"znakový odkaz na pozici %1 nelze dekódovat: %2"_s.arg(at).arg(text.mid(at, 12)));
}

} // namespace

QString decodeCharacterReferences(const QString& text) {
    static const struct {
        QString name;
        QChar value;
    } named[] = {{u"&amp;"_s, u'&'}, {u"&lt;"_s, u'<'}, {u"&gt;"_s, u'>'}, {u"&quot;"_s, u'"'}};
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype amp = text.indexOf(u'&', i);
        if (amp < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, amp - i);
        bool done = false;
        for (const auto& n : named) {
            if (QStringView(text).mid(amp).startsWith(n.name)) {
                out += n.value;
                i = amp + n.name.size();
                done = true;
                break;
            }
        }
        if (done)
            continue;
        // "&#" decimal digits ";" names a Unicode code point.
        qsizetype j = amp + 2;
        if (amp + 1 >= text.size() || text[amp + 1] != u'#')
            undecodable(text, amp);
        char32_t code = 0;
        while (j < text.size() && text[j] >= u'0' && text[j] <= u'9') {
            code = code * 10 + (text[j].unicode() - u'0');
            if (code > 0x10FFFF)
                undecodable(text, amp);
            ++j;
        }
        if (j == amp + 2 || j >= text.size() || text[j] != u';' || code == 0 ||
            (code >= 0xD800 && code <= 0xDFFF))
            undecodable(text, amp);
        out += QString::fromUcs4(&code, 1);
        i = j + 1;
    }
    return out;
}

QString readElement(const QString& name, const QString& answer, bool attributes) {
    const QString text = name == kAddressText ? oldAddress(answer) : answer;
    const QString opening = u'<' + name + (attributes ? QString() : u">"_s);
    const QString closing = u"</"_s + name + u'>';
    const qsizetype open = text.indexOf(opening);
    const qsizetype close = text.indexOf(closing);
    // Without an opening tag there is nothing of this element to read, even when a closing
    // tag (of an element with attributes, say) is present.
    if (open < 0 || close < 0)
        return {};
    // The tag ends at the first '>' after the element name; attributes lie before it.
    const qsizetype scanFrom = open + 1 + name.size();
    if (close < scanFrom)
        return {};
    const qsizetype tagEnd = text.indexOf(u'>', scanFrom);
    if (tagEnd < 0 || tagEnd >= close)
        return {};
    const QString content = text.mid(tagEnd + 1, close - tagEnd - 1);
    if (content.isEmpty())
        return {};
    QString value = decodeCharacterReferences(content);
    value.remove(u'\r');
    return value;
}

} // namespace firmlook
