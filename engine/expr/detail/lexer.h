#pragma once
// Tokens of expressions and scripts (Pascal syntax). Internal to expr and script.

#include <QString>

namespace engine::expr::detail {

enum class Tok {
    End,
    Ident,    // text: as written, upper: upper-cased; may end in '#' (Page#)
    Integer,  // integer
    Float,    // number
    String,   // '..' and #13 pieces joined; text holds the value
    DqString, // "..." (field names); text holds the value
    Symbol,   // text: + - * / = <> < > <= >= ( ) [ ] , ; : := . .. ^ @
};

struct Token {
    Tok kind = Tok::End;
    int pos = 0; // offset in the source
    int end = 0;
    QString text;
    QString upper;
    qint64 integer = 0;
    double number = 0;

    bool is(QStringView symbol) const { return kind == Tok::Symbol && text == symbol; }
    bool isWord(QStringView upperWord) const { return kind == Tok::Ident && upper == upperWord; }
};

class Lexer {
public:
    explicit Lexer(const QString& source, int start = 0, int end = -1);

    const Token& current() const { return m_tok; }
    const Token& peek(); // the token after current()
    void advance();
    // Restarts tokenising at a source offset.
    void reset(int pos);

    // After current() is the symbol '<' that opens a field or variable reference: reads the
    // text up to the matching '>' (double-quoted parts may hold '>'), returns it and advances
    // past the '>'. Returns false (and changes nothing) when there is no closing '>' on the way.
    bool readAngleReference(QString& content, int& contentPos);

    const QString& source() const { return m_src; }
    // Throws Error at pos.
    [[noreturn]] void fail(const QString& message, int pos) const;

private:
    Token scan(int& pos) const;
    int skipBlank(int pos) const;
    // Each reads one kind of token starting at pos into t and returns where it ends.
    int scanIdentifier(int pos, Token& t) const;
    int scanNumber(int pos, Token& t) const;
    int scanDecimal(int pos, Token& t) const;
    int scanString(int pos, Token& t) const;
    int scanCharCode(int pos, QString& value) const;
    int scanSymbol(int pos, Token& t) const;

    const QString& m_src;
    int m_end;
    int m_pos = 0; // where the token after m_tok starts
    Token m_tok;
    Token m_peek;
    bool m_hasPeek = false;
};

} // namespace engine::expr::detail
