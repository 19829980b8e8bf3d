/*
 * Turns a range of Pascal source text into tokens on demand, holding the current token and at most
 * one token of lookahead. Both advance() and peek() go through scan(), which skips blanks and
 * comments, picks a reader by the first character and moves the position it was given past the
 * token. The readers are const and work on a passed position, so looking ahead leaves m_pos alone.
 * The source is held by reference and must outlive the lexer. Bad input ends in an Error that
 * carries the source offset.
 */
#include "engine/expr/detail/lexer.h"

#include "engine/expr/error.h"

using namespace Qt::StringLiterals;

namespace engine::expr::detail {

namespace {

// ASCII digits only, the form the number readers pass on for conversion. isIdentChar is wider and
// also takes digits of other scripts.
bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool isHex(QChar c) {
    return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool isIdentStart(QChar c) {
    return c.isLetter() || c == u'_';
}

bool isIdentChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

// A negative end means the whole source. The first token is read at once, so current() is valid
// after construction and the constructor itself can throw on bad text.
Lexer::Lexer(const QString& source, int start, int end)
    : m_src(source), m_end(end < 0 ? static_cast<int>(source.size()) : end), m_pos(start) {
    advance();
}

void Lexer::fail(const QString& message, int pos) const {
    throw Error(message, pos);
}

// Loops because blanks and comments may follow each other in any mix. A line comment stops before
// its line break, which the next round skips as a space.
int Lexer::skipBlank(int pos) const {
    while (pos < m_end) {
        const QChar c = m_src[pos];
        if (c.isSpace()) {
            ++pos;
        } else if (c == u'/' && pos + 1 < m_end && m_src[pos + 1] == u'/') {
            while (pos < m_end && m_src[pos] != u'\n' && m_src[pos] != u'\r')
                ++pos;
        } else if (c == u'{') {
            // indexOf searches the whole source, so a closing brace at or beyond m_end has to
            // count as missing.
            const int close = static_cast<int>(m_src.indexOf(u'}', pos + 1));
            if (close < 0 || close >= m_end)
                fail(u"Comment '{' is not closed"_s, pos);
            pos = close + 1;
        } else if (c == u'(' && pos + 1 < m_end && m_src[pos + 1] == u'*') {
            // The search starts behind the star, so the text (*) opens a comment and does not
            // close it.
            const int close = static_cast<int>(m_src.indexOf(u"*)"_s, pos + 2));
            if (close < 0 || close + 2 > m_end)
                fail(u"Comment '(*' is not closed"_s, pos);
            pos = close + 2;
        } else {
            break;
        }
    }
    return pos;
}

// pos is both input and output: advance() stores the result in m_pos, while peek() passes a copy
// and throws it away. At the end of the range it keeps returning End.
Token Lexer::scan(int& pos) const {
    pos = skipBlank(pos);
    Token t;
    t.pos = pos;
    if (pos >= m_end) {
        t.kind = Tok::End;
        t.end = pos;
        return t;
    }
    const QChar c = m_src[pos];
    if (isIdentStart(c))
        pos = scanIdentifier(pos, t);
    else if (isDigit(c) || (c == u'$' && pos + 1 < m_end && isHex(m_src[pos + 1])))
        pos = scanNumber(pos, t);
    else if (c == u'\'' || c == u'#')
        pos = scanString(pos, t);
    else if (c == u'"') {
        const int close = static_cast<int>(m_src.indexOf(u'"', pos + 1));
        if (close < 0 || close >= m_end)
            fail(u"Name in double quotes is not closed"_s, pos);
        t.kind = Tok::DqString;
        t.text = m_src.mid(pos + 1, close - pos - 1);
        pos = close + 1;
    } else {
        pos = scanSymbol(pos, t);
    }
    t.end = pos;
    return t;
}

int Lexer::scanIdentifier(int pos, Token& t) const {
    int e = pos + 1;
    while (e < m_end && isIdentChar(m_src[e]))
        ++e;
    // Page#, Line#, TotalPages#: '#' ends a name unless a character code follows (#13)
    if (e < m_end && m_src[e] == u'#' &&
        !(e + 1 < m_end && (isDigit(m_src[e + 1]) || m_src[e + 1] == u'$')))
        ++e;
    t.kind = Tok::Ident;
    t.text = m_src.mid(pos, e - pos);
    t.upper = t.text.toUpper();
    return e;
}

// $1F (hexadecimal) or a decimal number.
int Lexer::scanNumber(int pos, Token& t) const {
    if (m_src[pos] != u'$')
        return scanDecimal(pos, t);
    int e = pos + 1;
    while (e < m_end && isHex(m_src[e]))
        ++e;
    bool ok = false;
    // There is no fallback to a float here: a value above $7FFFFFFFFFFFFFFF is an error.
    t.integer = m_src.mid(pos + 1, e - pos - 1).toLongLong(&ok, 16);
    if (!ok)
        fail(u"Bad hexadecimal number"_s, pos);
    t.kind = Tok::Integer;
    return e;
}

// 12, 1.5, 1e3, 2.5E-3; an integer too large for 64 bits is a float.
int Lexer::scanDecimal(int pos, Token& t) const {
    int e = pos;
    while (e < m_end && isDigit(m_src[e]))
        ++e;
    bool isFloat = false;
    // The point belongs to the number only when a digit follows, so 1..5 gives 1, the symbol '..'
    // and 5.
    if (e + 1 < m_end && m_src[e] == u'.' && isDigit(m_src[e + 1])) {
        isFloat = true;
        ++e;
        while (e < m_end && isDigit(m_src[e]))
            ++e;
    }
    // k runs ahead and e follows only once a digit is found. In 2e+x the number therefore ends
    // after 2, and e starts a name.
    if (e < m_end && (m_src[e] == u'e' || m_src[e] == u'E')) {
        int k = e + 1;
        if (k < m_end && (m_src[k] == u'+' || m_src[k] == u'-'))
            ++k;
        if (k < m_end && isDigit(m_src[k])) {
            isFloat = true;
            e = k;
            while (e < m_end && isDigit(m_src[e]))
                ++e;
        }
    }
    const QString num = m_src.mid(pos, e - pos);
    bool ok = false;
    if (!isFloat) {
        t.integer = num.toLongLong(&ok);
        t.kind = Tok::Integer;
        if (!ok) { // too large for 64 bits
            // 9223372036854775807 still fits; 9223372036854775808 does not and is converted again
            // below as a double.
            isFloat = true;
        }
    }
    if (isFloat) {
        t.number = num.toDouble(&ok);
        t.kind = Tok::Float;
        if (!ok)
            fail(u"Bad number"_s, pos);
    }
    return e;
}

// 'it''s'#13#10'next': quoted pieces and character codes joined into one text.
int Lexer::scanString(int pos, Token& t) const {
    // For 'it''s'#13 the first piece adds it, the doubled quote adds one quote, s follows, and the
    // loop then appends character 13. Pieces must touch: a blank between them ends the token.
    QString value;
    int e = pos;
    while (e < m_end) {
        if (m_src[e] == u'\'') {
            int k = e + 1;
            for (;;) {
                if (k >= m_end)
                    fail(u"Text constant is not closed"_s, e);
                if (m_src[k] == u'\'') {
                    if (k + 1 < m_end && m_src[k + 1] == u'\'') {
                        value += u'\'';
                        k += 2;
                        continue;
                    }
                    break;
                }
                value += m_src[k];
                ++k;
            }
            e = k + 1;
        } else if (m_src[e] == u'#') {
            e = scanCharCode(e, value);
        } else {
            break;
        }
    }
    t.kind = Tok::String;
    t.text = value;
    return e;
}

// #13 or #$0D at pos: appends the character to value.
int Lexer::scanCharCode(int pos, QString& value) const {
    int k = pos + 1;
    int code = 0;
    if (k < m_end && m_src[k] == u'$') {
        ++k;
        // s marks the first digit, so k == s afterwards means that no digit followed the prefix.
        const int s = k;
        while (k < m_end && isHex(m_src[k]))
            ++k;
        code = m_src.mid(s, k - s).toInt(nullptr, 16);
        if (k == s)
            fail(u"Bad character code"_s, pos);
    } else {
        const int s = k;
        while (k < m_end && isDigit(m_src[k]))
            ++k;
        if (k == s)
            fail(u"Bad character code"_s, pos);
        code = m_src.mid(s, k - s).toInt();
    }
    value += QChar(static_cast<char16_t>(code));
    return k;
}

// Pairs are tried before single characters, otherwise := would come out as ':' and '='.
int Lexer::scanSymbol(int pos, Token& t) const {
    static const char16_t* const two[] = {u":=", u"<>", u"<=", u">=", u".."};
    t.kind = Tok::Symbol;
    for (const char16_t* s : two) {
        if (pos + 1 < m_end && m_src[pos] == QChar(s[0]) && m_src[pos + 1] == QChar(s[1])) {
            t.text = QString::fromUtf16(s, 2);
            return pos + 2;
        }
    }
    static const QString one = u"+-*/=<>()[],;:.^@"_s;
    const QChar c = m_src[pos];
    if (!one.contains(c))
        fail(u"Unexpected character '%1'"_s.arg(c), pos);
    t.text = QString(c);
    return pos + 1;
}

// A token already read by peek() is taken over instead of being scanned twice. The object behind
// current() is overwritten, so a reference to it then shows the new token.
void Lexer::advance() {
    if (m_hasPeek) {
        m_tok = std::move(m_peek);
        m_hasPeek = false;
        m_pos = m_tok.end;
        return;
    }
    int p = m_pos;
    m_tok = scan(p);
    m_pos = p;
}

// Leaves m_pos in front of the looked-ahead token; advance() moves it later. Repeated calls return
// the same token.
const Token& Lexer::peek() {
    if (!m_hasPeek) {
        int p = m_pos;
        m_peek = scan(p);
        m_hasPeek = true;
    }
    return m_peek;
}

// The lookahead is dropped because it belongs to the old position.
void Lexer::reset(int pos) {
    m_hasPeek = false;
    m_pos = pos;
    advance();
}

// Works on raw characters because the content need not form valid tokens. In <Orders."a>b"> the
// first '>' is inside quotes and is skipped. Every failing return comes before reset(), so the
// caller still has the '<' as its current token.
bool Lexer::readAngleReference(QString& content, int& contentPos) {
    const int start = m_tok.pos + 1;
    int k = start;
    bool quoted = false;
    while (k < m_end) {
        const QChar c = m_src[k];
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'>')
            break;
        else if (!quoted &&
                 (c == u'<' || c == u'\n' || c == u'\r' || c == u'[' || c == u']' || c == u'\''))
            return false;
        ++k;
    }
    if (k >= m_end)
        return false;
    content = m_src.mid(start, k - start);
    contentPos = start;
    reset(k + 1);
    return true;
}

} // namespace engine::expr::detail
