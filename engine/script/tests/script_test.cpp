// The script interpreter: statements, host objects, variables, user functions, errors.

#include "engine/expr/error.h"
#include "engine/expr/expression.h"
#include "engine/expr/tests/test_context.h"
#include "engine/script/script.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace engine::expr;
using engine::expr::testing::TestContext;
using engine::script::Script;
using engine::script::ScriptScope;

namespace {

// Runs the script's main block and gives its global R.
Value runForR(const QString& source, TestContext& ctx) {
    // Errors of compile and of the main block are not caught here. They go up to the caller, whose
    // catch can name the script that failed.
    Script s = Script::compile(source);
    s.runMain(ctx);
    Value r;
    // ADD_FAILURE is not fatal, so a script without a global R still returns the empty Value. The
    // caller's comparison then normally fails too and prints the source of the row.
    if (!s.global(u"R"_s, r))
        ADD_FAILURE() << "no global R";
    return r;
}

// One row per statement form: a table of cases, long because the language is.
TEST(ScriptTest, Statements) {
    // Variables without an initial value start at 0, an empty text or False, and many rows build
    // on that. The while row adds 7 in 15 rounds and stops at 105, the first value not below 100.
    // The loop from 5 to 1 does not run at all and leaves 0. Delete(R, 2, 3) turns 'abcdef' into
    // 'aef', then Insert gives 'aXYef'. Integer(2.9) cuts to 2, and with Sqr(3) = 9 makes 11. A
    // set of font styles equals the array of its members, here 1 and 2.
    const struct {
        const char16_t* source;
        Value r;
    } cases[] = {
        {u"var R: integer; begin R := 1 + 2 * 3; end.", Value(7)},
        {u"var R: string; begin R := R + 'a'; R := R + 'b' end.", Value(u"ab"_s)},
        {u"var R: integer = 25; begin end.", Value(25)},
        {u"var R: boolean; begin end.", Value(false)},
        {u"const K = 3; var R: integer; begin R := K * 2; end.", Value(6)},
        {u"var R: integer; begin if 1 < 2 then R := 1 else R := 2; end.", Value(1)},
        {u"var R: integer; begin if 1 > 2 then R := 1 else if 2 > 1 then R := 3; end.", Value(3)},
        {u"var R, i: integer; begin for i := 1 to 10 do R := R + i; end.", Value(55)},
        {u"var R, i: integer; begin for i := 3 downto 1 do R := R * 10 + i; end.", Value(321)},
        {u"var R, i: integer; begin for i := 5 to 1 do R := 99; end.", Value(0)},
        {u"var R: integer; begin while R < 100 do R := R + 7; end.", Value(105)},
        {u"var R: integer; begin repeat R := R + 1 until R >= 3; end.", Value(3)},
        {u"var R, i: integer; begin for i := 1 to 10 do begin if i = 4 then break; R := i; end; "
         u"end.",
         Value(3)},
        {u"var R, i: integer; begin for i := 1 to 5 do begin if i mod 2 = 0 then continue; "
         u"R := R + i; end; end.",
         Value(9)},
        {u"var R: string; begin case 2 of 1: R := 'a'; 2, 3: R := 'b'; else R := 'c'; end; end.",
         Value(u"b"_s)},
        {u"var R: string; begin case 'x' of 'a': R := 'a'; else R := 'jinak' end; end.",
         Value(u"jinak"_s)},
        {u"var R: integer;\nfunction Dvakrat(x: integer): integer;\nbegin\n  Result := x * "
         u"2;\nend;\n"
         u"begin R := Dvakrat(21); end.",
         Value(42)},
        {u"var R: integer; function F(n: integer): integer; begin if n <= 1 then F := 1 "
         u"else F := n * F(n - 1); end; begin R := F(5); end.",
         Value(120)},
        {u"var R: integer; procedure P(var x: integer); begin x := x + 10; end; "
         u"begin R := 1; P(R); end.",
         Value(11)},
        {u"var R: integer; procedure P; begin R := 5; exit; R := 6; end; begin P; end.", Value(5)},
        {u"var R: integer; procedure P(a, b: integer; c: string); var t: integer; "
         u"begin t := a + b; R := t + Length(c); end; begin P(1, 2, 'abc'); end.",
         Value(6)},
        {u"var R: string; var d, m, y: word; begin DecodeDate(EncodeDate(2026, 3, 14), y, m, d); "
         u"R := IntToStr(d) + '.' + IntToStr(m) + '.' + IntToStr(y); end.",
         Value(u"14.3.2026"_s)},
        {u"var R: integer; begin Inc(R); Inc(R, 5); Dec(R, 2); end.", Value(4)},
        {u"var R: string; begin R := 'abcdef'; Delete(R, 2, 3); Insert('XY', R, 2); end.",
         Value(u"aXYef"_s)},
        {u"var R: string; begin R := 'abc'; R[2] := 'X'; end.", Value(u"aXc"_s)},
        {u"var R: string; begin R := 'a'; try R := R + 'b'; R := R + IntToStr(1 div 0); "
         u"except R := R + 'c'; end; end.",
         Value(u"abc"_s)},
        {u"var R: string; begin try R := 'a'; finally R := R + 'f'; end; end.", Value(u"af"_s)},
        {u"{ komentář } var R: integer; (* jiný *) begin // řádek\n R := $10; end.", Value(16)},
        {u"var R: integer; begin R := <Line#> * 2; end.", Value(8)},
        {u"var R: string; begin R := <ds.\"jmeno\"> + ', ' + ds.\"jmeno\"; end.",
         Value(u"Eva, Eva"_s)},
        {u"var R: integer; begin R := [fsBold, fsItalic]; end.",
         Value::array({Value(1), Value(2)})},
        {u"var R: integer; begin R := IIF(<Line#> > 3, 1, 2); end.", Value(1)},
        {u"var R: integer; begin R := Integer(2.9) + Sqr(3); end.", Value(11)},
        {u"var R: string; begin R := String(5) + NameCase('jan novák'); end.",
         Value(u"5Jan Novák"_s)},
        {u"var R: string; begin R := 'text after end. is ignored'; end. whatever { x",
         Value(u"text after end. is ignored"_s)},
    };
    // A new context for each row keeps variables, fields and recorded calls of one script from
    // reaching the next, so rows can be added or reordered freely.
    for (const auto& c : cases) {
        TestContext ctx;
        // Two rows depend on this 4: <Line#> * 2 has to give 8, and IIF(<Line#> > 3, 1, 2) has to
        // choose its first value.
        ctx.system[SystemVariable::LineN] = Value(4);
        // The key is in upper case while the script writes ds."jmeno", so the row also covers the
        // case-insensitive match of field names. It reads the field both with and without angle
        // brackets.
        ctx.fields.insert(u"DS.JMENO"_s, Value(u"Eva"_s));
        const QString source = QString::fromUtf16(c.source);
        // Catching the error inside the loop turns it into a failure of this row, and the rows
        // after it still run.
        try {
            EXPECT_EQ(runForR(source, ctx), c.r) << source.toStdString();
        } catch (const Error& e) {
            ADD_FAILURE() << source.toStdString() << ": " << e.what();
        }
    }
}

// The constructs of real report scripts, each a small program and the R it leaves.
TEST(ScriptTest, LanguageOfReportScripts) {
    // Some rows traced. Case over 1 to 12: 1 and 2 give aa, 3..5 bbb, 6 a dash, 7 c, 8 and 9 two
    // dashes, 10 and 11 cc, 12 a dash. Repeat: 1 + 3 + 4 = 8, as 2 is skipped and 5 breaks before
    // the addition. Defaults: F(1) is 11 and F(1, 2) is 3, together 14. Nibble: '3C' is 60,
    // shifted by 16 bits 3932160, then or 26 from '1A' and minus 1 for 'x' gives 3932185.
    const struct {
        const char16_t* source;
        Value r;
    } cases[] = {
        // case with lists, ranges, characters and else
        {u"var R: string; i: integer; begin for i := 1 to 12 do case i of 1, 2: R := R + 'a'; "
         u"3..5: R := R + 'b'; 10..11, 7: R := R + 'c'; else R := R + '-' end; end.",
         Value(u"aabbb-c--cc-"_s)},
        {u"var R: string; begin case 'q' of 'a'..'m': R := 'first'; 'n'..'z': R := 'second'; "
         u"end; end.",
         Value(u"second"_s)},
        // loops: repeat with break/continue, downto, over characters
        {u"var R, i: integer; begin i := 0; repeat Inc(i); if i = 2 then continue; "
         u"if i = 5 then break; R := R + i; until i >= 10; end.",
         Value(8)},
        {u"var R: string; c: char; begin for c := 'a' to 'e' do R := R + c; end.",
         Value(u"abcde"_s)},
        // a routine given as an event handler by address is its name
        {u"var R: string; procedure ButtonClick(Sender: TObject); begin end; "
         u"begin R := @ButtonClick; end.",
         Value(u"ButtonClick"_s)},
        {u"var R: string; i: integer; begin for i := 10 downto 8 do R := R + IntToStr(i) + ' '; "
         u"end.",
         Value(u"10 9 8 "_s)},
        // try: finally runs after exit, except catches raise, raise; re-raises
        {u"var R: string; procedure P; begin try R := 'a'; exit; finally R := R + 'f'; end; "
         u"R := 'never'; end; begin P; end.",
         Value(u"af"_s)},
        {u"var R: string; begin try raise Exception.Create('chyba'); R := 'no'; except on E: "
         u"Exception do R := E.Message + '/' + E.ClassName; end; end.",
         Value(u"chyba/Exception"_s)},
        // "is" and "as" of host objects, a set with a range the script computes
        {u"var R: string; s: string; begin s := 'x'; R := (s as TObject) + 'y'; "
         u"if not (s is TfrxMemoView) then R := R + '!'; end.",
         Value(u"xy!"_s)},
        {u"var R, n: integer; begin n := 3; if 4 in [1, n..5] then R := 1; "
         u"if 6 in [1, n..5] then R := R + 10; if 1 in [1, n..5] then R := R + 100; end.",
         Value(101)},
        {u"var R: string; begin try try raise Exception.CreateFmt('%d kusů', [3]); except R := "
         u"'inner '; raise; end; except R := R + ExceptionMessage; end; end.",
         Value(u"inner 3 kusů"_s)},
        {u"var R: string; begin try R := IntToStr(StrToInt('x')); except on E: EConvertError "
         u"do R := 'convert'; end; end.",
         Value(u"convert"_s)},
        // routines: nested, forward, var and const parameters, defaults, exit(value), Result
        {u"var R: integer;\nfunction Soucet(n: integer): integer;\nvar acc: integer;\n"
         u"  procedure Pridej(k: integer);\n  begin acc := acc + k; end;\n"
         u"begin acc := 0; while n > 0 do begin Pridej(n); Dec(n); end; Result := acc; end;\n"
         u"begin R := Soucet(4); end.",
         Value(10)},
        {u"var R: integer; function Sude(n: integer): boolean; forward; "
         u"function Liche(n: integer): boolean; begin if n = 0 then Result := False else "
         u"Result := Sude(n - 1); end; function Sude(n: integer): boolean; begin if n = 0 then "
         u"Result := True else Result := Liche(n - 1); end; begin R := Ord(Sude(10)) + "
         u"Ord(Liche(7)) * 2; end.",
         Value(3)},
        {u"var R: string; procedure Swap(var a, b: string); var t: string; begin t := a; "
         u"a := b; b := t; end; var x, y: string; begin x := 'L'; y := 'P'; Swap(x, y); "
         u"R := x + y; end.",
         Value(u"PL"_s)},
        {u"var R: integer; function F(a: integer; const b: integer = 10): integer; begin "
         u"Result := a + b; end; begin R := F(1) + F(1, 2); end.",
         Value(14)},
        {u"var R: integer; function Prvni(s: string): integer; var i: integer; begin "
         u"for i := 1 to Length(s) do if s[i] = 'x' then exit(i); Result := -1; end; "
         u"begin R := Prvni('abxd') * 10 + Prvni('q'); end.",
         Value(29)},
        // arrays: static with bounds, several dimensions, dynamic, typed constants
        {u"var R: integer; a: array[1..5] of integer; i: integer; begin for i := Low(a) to "
         u"High(a) do a[i] := i * i; R := a[1] + a[5] + Length(a); end.",
         Value(31)},
        {u"var R: string; m: array[1..2, 0..1] of string; begin m[1, 0] := 'a'; m[2][1] := 'b'; "
         u"R := m[1][0] + m[2, 1] + IntToStr(High(m)); end.",
         Value(u"ab2"_s)},
        {u"var R: string; d: array of string; i: integer; begin SetLength(d, 3); for i := 0 to "
         u"High(d) do d[i] := Chr(Ord('a') + i); SetLength(d, 4); R := d[0] + d[2] + '|' + "
         u"d[3] + IntToStr(Length(d)); end.",
         Value(u"ac|4"_s)},
        {u"const Mesice: array[1..3] of string = ('leden', 'únor', 'březen'); var R: string; "
         u"begin R := Mesice[2]; end.",
         Value(u"únor"_s)},
        {u"const N = 3; var R: integer; a: array[0..N - 1] of integer; begin R := High(a); end.",
         Value(2)},
        {u"type TJmena = array of string; var R: integer; j: TJmena; begin SetLength(j, 5); "
         u"R := Length(j); end.",
         Value(5)},
        {u"type TBarva = (bCervena, bZelena, bModra); var R: integer; begin R := bModra; end.",
         Value(2)},
        // sets and in
        {u"var R: string; s: string; i: integer; begin s := 'a1-Z_9'; for i := 1 to Length(s) do "
         u"if s[i] in ['a'..'z', 'A'..'Z', '_'] then R := R + s[i]; end.",
         Value(u"aZ_"_s)},
        {u"var R: boolean; begin R := (3 in [1, 3, 5]) and not (4 in [1, 3, 5]) and (7 in "
         u"[1..9]); end.",
         Value(true)},
        {u"var R: integer; s: set of byte; i, lo, hi: integer; begin lo := 2; hi := 4; "
         u"Include(s, 9); Include(s, 9); Exclude(s, 1); for i := 0 to 10 do if i in [lo..hi] "
         u"+ s then R := R + 1; end.",
         Value(4)},
        // strings: indexing, #codes, hex
        {u"var R: string; begin R := 'abc'; R[1] := UpCase(R[1]); R := R + #13#10 + "
         u"IntToHex($FF, 4); end.",
         Value(u"Abc\r\n00FF"_s)},
        // with on host objects and a nested with
        {u"var R: string; begin with Memo1 do begin Text := 'w'; R := Text + Name; end; "
         u"with Memo1, Font do R := R + IntToStr(Size); end.",
         Value(u"wMemo110"_s)},
        {u"var R: boolean; begin with Memo1 do begin Zapis('a', 'b'); Test; end; R := True; end.",
         Value(true)},
        // library functions
        {u"var R: string; begin R := Copy('abcdef', 2, 3) + IntToStr(Pos('d', 'abcd')) + "
         u"Trim('  x ') + UpperCase('y') + LowerCase('Z') + QuotedStr('q'); end.",
         Value(u"bcd4xYz'q'"_s)},
        {u"var R: string; begin R := StringReplace('a-b-c', '-', '+', [rfReplaceAll]) + "
         u"FormatFloat('0.00', 2.5) + Format('%s=%d', ['n', 5]); end.",
         Value(u"a+b+c2,50n=5"_s)},
        {u"var R: integer; begin R := StrToIntDef('x', 7) + Round(2.4) + Trunc(-2.7) + "
         u"Abs(-3) + Ord(Odd(3)) + Max(4, 9) + Min(4, 9); end.",
         Value(24)},
        {u"var R: string; d: TDateTime; y, m, dd: word; begin d := EncodeDate(2026, 1, 31); "
         u"d := IncMonth(d); DecodeDate(d, y, m, dd); R := IntToStr(DayOf(d)) + '.' + "
         u"IntToStr(MonthOf(d)) + '.' + IntToStr(YearOf(d)) + ' ' + IntToStr(dd) + ' ' + "
         u"FormatDateTime('yyyy-mm-dd', IncDay(d, 1)) + ' ' + DateToStr(StrToDate('5.3.2026'));"
         u" end.",
         Value(u"28.2.2026 28 2026-03-01 05.03.2026"_s)},
        {u"var R: string; begin R := LeftStr('abcdef', 2) + RightStr('abcdef', 2) + "
         u"VarToStr(Null) + IntToStr(Succ(1)) + BoolToStr(StrToBool('true'), True); end.",
         Value(u"abef2True"_s)},
        {u"var R: string; begin R := FloatToStr(Frac(2.75) + Int(1.9)) + TrimLeft('  a ') + "
         u"TrimRight(' b  ') + IntToStr(Ord((Date <= Now) and (Time < 1))) + "
         u"FloatToStr(StrToFloat('2,5') * 2) + IntToStr(Ord(Chr(65)[1])); end.",
         Value(u"1,75a  b1565"_s)},
        {u"function Nibble(c: Char): Integer; begin if (c >= '0') and (c <= '9') then "
         u"Result := Ord(c) - Ord('0') else if (c >= 'A') and (c <= 'F') then Result := Ord(c) - "
         u"Ord('A') + 10 else Result := -1; end; var R: integer; s: string; begin s := "
         u"'#1A2B3C'; R := (Nibble(s[6]) * 16 + Nibble(s[7])) shl 16 or (Nibble(s[2]) * 16 + "
         u"Nibble(s[3])) + Nibble('x'); end.",
         Value(3932185)},
        // local var and const blocks with values
        {u"var R: integer; procedure P; const K = 5; var n: integer = 2; begin R := K * n; "
         u"n := 100; end; begin P; P; end.",
         Value(10)},
        {u"uses SysUtils, DateUtils; var R: integer; begin R := 1; end.", Value(1)},
    };
    // More rules the rows fix: including 9 twice counts once, so [2..4] + s has four members. A
    // local variable with an initial value gets it again at each call, so the second P computes 5
    // * 2 and not 5 * 100. A month added to 31 January 2026 ends on 28 February. FormatFloat and
    // FloatToStr write a decimal comma, which comes from the format settings of the test context.
    for (const auto& c : cases) {
        TestContext ctx;
        // The host must know Memo1 as an object before a script can open it in a with statement or
        // reach its properties.
        ctx.objects = {u"MEMO1"_s};
        // User functions are registered by their Pascal declaration. The row that calls Zapis and
        // Test inside "with Memo1" drops the Boolean result of the first, and passes when both
        // calls run without an error.
        ctx.userFunctions.add(u"function Zapis(akce, akce_id: string): boolean"_s);
        ctx.userFunctions.add(u"procedure Test"_s);
        ctx.system[SystemVariable::LineN] = Value(4);
        // Properties are stored under the whole path in upper case. Text starts empty, so the 'w'
        // in the with row can come only from the assignment in the script. "with Memo1, Font" has
        // to resolve Size through both objects to MEMO1.FONT.SIZE, which gives 'w' + 'Memo1' +
        // '10'.
        ctx.properties.insert(u"MEMO1.TEXT"_s, Value(u""_s));
        ctx.properties.insert(u"MEMO1.NAME"_s, Value(u"Memo1"_s));
        ctx.properties.insert(u"MEMO1.FONT.SIZE"_s, Value(10));
        const QString source = QString::fromUtf16(c.source);
        try {
            EXPECT_EQ(runForR(source, ctx), c.r) << source.toStdString();
        } catch (const Error& e) {
            ADD_FAILURE() << source.toStdString() << ": " << e.what();
        }
    }
}

// Aggregates in scripts, also written in angle brackets as memos write them.
TEST(ScriptTest, AggregatesReachTheHost) {
    TestContext ctx;
    // The three terms take different ways: COUNT in angle brackets has just a band, SUM without
    // them has an expression and a band, and Max with two plain values belongs to the script
    // library and must not be passed to the host as an aggregate.
    Script s = Script::compile(
        u"var R: integer; begin R := <COUNT(MasterData2)> + SUM(<ds.\"n\">, MasterData1) + "
        u"Max(2, 5); end."_s);
    s.runMain(ctx);
    // This has to be an ASSERT: the lines below index the list, and a shorter one would be read
    // past its end.
    ASSERT_EQ(ctx.aggregatesAsked.size(), 2u);
    // The order of the entries is the order of evaluation, from left to right, so COUNT comes
    // first.
    EXPECT_EQ(ctx.aggregatesAsked[0]->kind, AggregateKind::Count);
    EXPECT_EQ(ctx.aggregatesAsked[0]->band, u"MasterData2"_s);
    EXPECT_EQ(ctx.aggregatesAsked[1]->kind, AggregateKind::Sum);
    EXPECT_EQ(ctx.aggregatesAsked[1]->band, u"MasterData1"_s);
    Value r;
    ASSERT_TRUE(s.global(u"R"_s, r));
    EXPECT_EQ(r, Value(5)); // the host answers 0 for both; Max of two values is 5
}

// An event handler from end to end: the test fills the properties of the host, calls the handler
// as the report would, and reads the changed properties back. Each starting value differs from the
// expected one, so a skipped assignment shows up.
TEST(ScriptTest, HandlersWorkOnHostObjects) {
    TestContext ctx;
    ctx.objects = {u"MEMO1"_s, u"ENGINE"_s, u"CHILD1"_s};
    // Text and Memo.Text are two separate entries here. The handler reads the first and writes the
    // second with '!' added, so the result shows that a path of several names reaches the right
    // entry.
    ctx.properties.insert(u"MEMO1.TEXT"_s, Value(u"původní"_s));
    ctx.properties.insert(u"MEMO1.MEMO.TEXT"_s, Value(u"původní"_s));
    ctx.properties.insert(u"MEMO1.VISIBLE"_s, Value(true));
    ctx.properties.insert(u"MEMO1.TAG"_s, Value(0));
    ctx.properties.insert(u"MEMO1.FONT.COLOR"_s, Value(0));
    ctx.properties.insert(u"MEMO1.FONT.STYLE"_s, Value(0));
    ctx.properties.insert(u"MEMO1.HEIGHT"_s, Value(20.0));
    ctx.fields.insert(u"FRXDBDATASET1.ID"_s, Value(17));
    // A negative value takes the script into the if branch. With zero or more, the colour and the
    // style would keep their 0 and the checks below would fail.
    ctx.fields.insert(u"FRXDBDATASET1.CENA"_s, Value(-5));
    Script s = Script::compile(uR"(
procedure Memo1OnBeforePrint(Sender: TfrxComponent);
begin
  Memo1.Tag := <frxDBDataset1."id">;
  if <frxDBDataset1."cena"> < 0 then
  begin
    Memo1.Font.Color := clRed;
    Memo1.Font.Style := [fsBold, fsUnderline];
  end;
  Memo1.Memo.Text := Memo1.Text + '!';
  Memo1.Height := Memo1.Height * 2;
  TfrxMemoView(Sender).Visible := False;
  Engine.ShowBand(Child1);
  Engine.NewPage;
end;

begin
end.)"_s);
    // The main block is empty, yet it runs first, as in a report: runMain gives the global
    // variables their initial values before any handler is called.
    s.runMain(ctx);
    // The handler casts its Sender with TfrxMemoView(Sender) and hides it, so the object passed
    // here has to be the Memo1 whose Visible is checked below.
    const std::vector<Value> sender{Value::object(u"Memo1"_s)};
    // The name is in lower case on purpose: routines are found without regard to case.
    s.call(u"memo1onbeforeprint"_s, sender, ctx);
    EXPECT_EQ(ctx.properties.value(u"MEMO1.TAG"_s), Value(17));
    // clRed has red in the lowest byte, as colours have in Delphi, not in the highest as in RRGGBB
    // notation.
    EXPECT_EQ(ctx.properties.value(u"MEMO1.FONT.COLOR"_s), Value(0x0000FF));
    // The set [fsBold, fsUnderline] is compared as a bit mask: 1 for bold plus 4 for underline
    // makes 5.
    EXPECT_EQ(ctx.properties.value(u"MEMO1.FONT.STYLE"_s).toSetMask(), 5);
    EXPECT_EQ(ctx.properties.value(u"MEMO1.MEMO.TEXT"_s), Value(u"původní!"_s));
    EXPECT_EQ(ctx.properties.value(u"MEMO1.HEIGHT"_s), Value(40.0));
    EXPECT_EQ(ctx.properties.value(u"MEMO1.VISIBLE"_s), Value(false));
    // The whole list is compared, so the order of the calls counts too. Child1 arrives as an
    // object and is recorded by its name, and NewPage, written without parentheses, is still a
    // method call with no arguments.
    EXPECT_EQ(ctx.methodCalls, (QStringList{u"Engine.ShowBand(Child1)"_s, u"Engine.NewPage()"_s}));
}

// One handler reaches the host in several ways: user functions, a field, a name supplied by the
// value callback, and report variables that it both reads and sets.
TEST(ScriptTest, VariablesUserFunctionsAndTheValueCallback) {
    TestContext ctx;
    ctx.userFunctions.add(u"function Zapis(akce, akce_id: string): boolean"_s);
    ctx.userFunctions.add(u"procedure Test(akce, akce_id: string)"_s);
    // The script does not declare proindex. Reading such a name compiles, and the host has to
    // supply the value when the handler runs.
    ctx.onGetValue.insert(u"PROINDEX"_s, Value(33));
    // A report variable holds the text of an expression, not a finished value. The inner quotes
    // make it a string literal, so reading it gives Tržby (12) without them.
    ctx.variables.set(u"titul"_s, Value(u"'Tržby (12)'"_s));
    ctx.fields.insert(u"FRXDBDATASET1.ID"_s, Value(8));
    Script s = Script::compile(uR"(
var ok: boolean;
    klic: integer;
    nadpis: string;
procedure Klik(Sender: TfrxComponent);
begin
  ok := Zapis('fakt;zaplaceno;AN;id;Zaplatit?;Zrušit?', IntToStr(<frxDBDataset1."id">));
  Test('fakt;datum;DA;id;;', '9');
  klic := proindex;
  nadpis := <titul> + ' / ' + Get('titul');
  Set('PeriodName', '''' + 'březen' + '''');
end;
begin
end.)"_s);
    s.runMain(ctx);
    // The handler does not use its Sender, but the number of arguments must match the declaration,
    // so an empty value is passed.
    s.call(u"Klik"_s, std::vector<Value>{Value()}, ctx);
    // The field value 8 passed through IntToStr and arrives as the second argument. The semicolons
    // are part of the first text and must not split it into more arguments.
    EXPECT_EQ(ctx.calls, (QStringList{u"ZAPIS(fakt;zaplaceno;AN;id;Zaplatit?;Zrušit?,8)"_s,
                                      u"TEST(fakt;datum;DA;id;;,9)"_s}));
    Value v;
    ASSERT_TRUE(s.global(u"ok"_s, v));
    EXPECT_EQ(v, Value(true));
    // Global variables are found without regard to case as well: the script declares this one as
    // klic.
    ASSERT_TRUE(s.global(u"KLIC"_s, v));
    EXPECT_EQ(v, Value(33));
    ASSERT_TRUE(s.global(u"nadpis"_s, v));
    // <titul> and Get('titul') are two ways to read the same variable, and both give its evaluated
    // value, not the quoted text that was stored.
    EXPECT_EQ(v, Value(u"Tržby (12) / Tržby (12)"_s));
    // The script put quotes around the text before Set, because the stored text is evaluated as an
    // expression again. Without them březen would be read as a name.
    ASSERT_TRUE(ctx.variables.evaluate(u"PeriodName"_s, ctx, v));
    EXPECT_EQ(v, Value(u"březen"_s));
}

TEST(ScriptTest, MemosSeeTheScriptThroughItsScope) {
    TestContext host;
    // The script does not declare titul, so the scope has to pass this name on to the host.
    host.variables.set(u"titul"_s, Value(u"'T'"_s));
    Script s = Script::compile(
        u"var Pocitadlo: integer = 2;\nfunction Dvakrat(x: integer): integer;\nbegin Result := "
        u"x * 2 end;\nbegin Pocitadlo := Pocitadlo + 1 end."_s);
    // The main block raises Pocitadlo from its initial 2 to 3, the value the memo prints first.
    s.runMain(host);
    // The scope keeps references to the script and the host. It therefore sees later changes of
    // the globals without being built again, and both objects must live as long as it does.
    ScriptScope scope(s, host);
    // The memo is compiled once and evaluated twice. Names are looked up at each evaluation, and
    // Dvakrat receives the current value of the global.
    const MemoText m = MemoText::compile(u"[titul]: [Pocitadlo], [Dvakrat(Pocitadlo)]"_s);
    EXPECT_EQ(m.evaluate(scope), u"T: 3, 6"_s);
    // A change from outside, under a name in another case, has to reach both the printed variable
    // and the function argument: 10 and 20 on the next evaluation.
    s.setGlobal(u"pocitadlo"_s, Value(10));
    EXPECT_EQ(m.evaluate(scope), u"T: 10, 20"_s);
}

TEST(ScriptTest, EmptyScripts) {
    TestContext ctx;
    // A script with an empty main block counts as empty just like no text at all. Running it and
    // asking it for a handler must still work, so callers need no special case for templates
    // without a script.
    for (const QString& text : {u""_s, u"  \r\n"_s, u"begin\r\nend."_s}) {
        Script s = Script::compile(text);
        EXPECT_TRUE(s.isEmpty()) << text.toStdString();
        EXPECT_NO_THROW(s.runMain(ctx));
        EXPECT_FALSE(s.hasRoutine(u"MasterData1OnBeforePrint"_s));
    }
}

TEST(ScriptTest, RunMainStartsAgainFromTheInitialValues) {
    TestContext ctx;
    Script s = Script::compile(u"var n: integer = 5; begin n := n + 1 end."_s);
    s.runMain(ctx);
    s.runMain(ctx);
    Value v;
    ASSERT_TRUE(s.global(u"n"_s, v));
    // The second run starts from 5 again. If it went on from the first run, the result would be 7.
    EXPECT_EQ(v, Value(6));
    Script copy = s; // a copy has its own variables
    // The copy shares the compiled program but not the variables, so 100 in the copy must leave
    // the 6 in the original.
    copy.setGlobal(u"n"_s, Value(100));
    ASSERT_TRUE(s.global(u"n"_s, v));
    EXPECT_EQ(v, Value(6));
}

TEST(ScriptTest, CompileErrorsNameTheLine) {
    const struct {
        const char16_t* source;
        int line;
        const char16_t* part; // in the message
    } cases[] = {
        {u"begin\n  x := 1\nend.", 2, u"Undeclared identifier 'x'"},
        {u"var n: integer;\nbegin\n  n := 1 +\n\nend.", 5, u"Expected a value"},
        {u"procedure P;\nvar a: integer;\nbegin\n  a := ;\nend;\nbegin end.", 4,
         u"Expected a value"},
        {u"type\n  TR = record a: integer; end;\nbegin end.", 2, u"Type 'record' is not supported"},
        {u"uses 'x.pas';\nbegin end.", 1, u"('uses') is not supported"},
        {u"var a: integer;\nvar a: string;\nbegin end.", 2, u"declared twice"},
        {u"begin\n  1 + 2;\nend.", 2, u"Expected a statement"},
        {u"begin\n  'a' := 1;\nend.", 2, u"Cannot assign"},
        {u"procedure P;\nbegin\nend;\nprocedure P;\nbegin\nend;\nbegin end.", 4, u"defined twice"},
        {u"var s: string;\nbegin\n  s := 'abc\nend.", 3, u"not closed"},
        {u"var x: integer;\nbegin\n  x := 1;", 3, u"'end'"},
        {u"procedure P;\nbegin\n  exit(1);\nend;\nbegin end.", 3, u"outside of a function"},
        {u"procedure P; forward;\nprocedure Q;\nbegin\nend;\nbegin end.", 1, u"has no body"},
        {u"var\n  a: array[5..1] of integer;\nbegin end.", 2, u"below its lower bound"},
        {u"var\n  a: array[1..2000, 1..2000] of integer;\nbegin end.", 2, u"at most"},
        {u"var b: boolean;\nbegin\n  b := 5 in [1..100000];\nend.", 3, u"at most 65536"},
        {u"begin\n  goto x;\nend.", 2, u"'goto' is not supported"},
    };
    for (const auto& c : cases) {
        const QString source = QString::fromUtf16(c.source);
        try {
            // The result is dropped, as only the error matters. ADD_FAILURE on the next line runs
            // when compile returns normally.
            Script::compile(source);
            ADD_FAILURE() << "no error for " << source.toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.line(), c.line) << source.toStdString() << ": " << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf16(c.part)))
                << source.toStdString() << ": " << e.what();
        }
    }
}

TEST(ScriptTest, RunErrorsNameTheHandlerAndTheLine) {
    TestContext ctx;
    Script s = Script::compile(uR"(var n: integer;
procedure Vnitrni(x: integer);
begin
  n := 10 div x;
end;

procedure Band1OnBeforePrint(Sender: TfrxComponent);
begin
  n := 1;
  Vnitrni(0);
end;

procedure Memo2OnAfterData(Sender: TfrxComponent);
begin
  n := 2;
  n := neznamy + 1;
end;

procedure Smycka(Sender: TfrxComponent);
begin
  while True do
    n := n + 1;
end;

begin
end.)"_s);
    s.runMain(ctx);
    const std::vector<Value> sender{Value()};
    try {
        s.call(u"Band1OnBeforePrint"_s, sender, ctx);
        // FAIL leaves the whole test, so the later calls do not run on a script whose state is no
        // longer the expected one.
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.where(), u"Vnitrni"_s); // the innermost routine
        EXPECT_EQ(e.line(), 4);
        EXPECT_TRUE(e.message().contains(u"Division by zero"_s));
        // The column is that of the operator: in "  n := 10 div x;" the word div starts at
        // character 11.
        EXPECT_EQ(e.text(), u"Vnitrni, line 4: Division by zero (column 11)"_s);
    }
    try {
        s.call(u"Memo2OnAfterData"_s, sender, ctx);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.where(), u"Memo2OnAfterData"_s);
        EXPECT_EQ(e.line(), 16);
        EXPECT_TRUE(e.message().contains(u"neznamy"_s)) << e.what();
    }
    // A small limit lets the endless loop end quickly, and its number has to appear in the
    // message.
    s.setIterationLimit(1000);
    try {
        s.call(u"Smycka"_s, sender, ctx);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(e.where(), u"Smycka"_s);
        EXPECT_EQ(e.line(), 21);
        EXPECT_TRUE(e.message().contains(u"1000"_s)) << e.what();
    }
    Value n;
    // An error does not undo what the script did before it. The failed assignment in
    // Memo2OnAfterData left n at 2, and the rounds of Smycka up to the stop are kept as well.
    ASSERT_TRUE(s.global(u"n"_s, n));
    EXPECT_EQ(n, Value(1002)); // 2 from the handler before, then 1000 rounds
    // Calling a routine that does not exist is an error and not an empty result, so a caller that
    // is unsure asks hasRoutine first.
    EXPECT_THROW(s.call(u"NicTakoveho"_s, sender, ctx), Error);
    EXPECT_THROW(s.call(u"Smycka"_s, {}, ctx), Error); // wrong number of arguments

    // This recursion contains no loop, so the iteration limit cannot end it. The limit on nested
    // calls does.
    Script recursive = Script::compile(u"procedure P; begin P; end; begin P; end."_s);
    try {
        recursive.runMain(ctx);
        FAIL();
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().contains(u"nested"_s)) << e.what();
    }
}

// Errors that scripts raise or run into end the handler with the routine, the line and a
// message that names the cause.
TEST(ScriptTest, RaisedAndRuntimeErrorsNameTheirPlace) {
    const struct {
        const char16_t* source;
        int line;
        const char16_t* where;
        const char16_t* message;
    } cases[] = {
        {u"procedure Kontrola(n: integer);\nbegin\n  if n < 0 then\n    raise Exception.Create("
         u"'záporné množství');\nend;\nbegin Kontrola(-1); end.",
         4, u"Kontrola", u"záporné množství"},
        {u"var a: array[1..3] of integer;\nbegin\n  a[0] := 1;\nend.", 3, u"main block",
         u"Index 0 is outside the array (1..3)"},
        {u"var a: array[1..3] of integer; n: integer;\nbegin\n  n := a[4];\nend.", 3, u"main block",
         u"Index 4 is outside the array (1..3)"},
        {u"var d: array of string;\nbegin\n  SetLength(d, 2000000);\nend.", 3, u"main block",
         u"at most"},
        {u"var s: string;\nbegin\n  s := 'ab';\n  s[3] := 'c';\nend.", 4, u"main block",
         u"Index 3 out of range"},
        {u"begin\n  with Memo1 do\n    Nic := 1;\nend.", 3, u"main block", u"Nic"},
        {u"begin\n  try\n    raise;\n  except\n    raise;\n  end;\nend.", 3, u"main block",
         u"without an error"},
    };
    for (const auto& c : cases) {
        const QString source = QString::fromUtf16(c.source);
        TestContext ctx;
        // Memo1 has to exist, or the with row would fail on the object instead of on its missing
        // member Nic.
        ctx.objects = {u"MEMO1"_s};
        // Compiling stays outside the try: these scripts must compile, and an error at this point
        // must not be taken for the run error the row expects.
        Script s = Script::compile(source);
        try {
            s.runMain(ctx);
            ADD_FAILURE() << "no error for " << source.toStdString();
        } catch (const Error& e) {
            EXPECT_EQ(e.line(), c.line) << source.toStdString() << ": " << e.what();
            EXPECT_EQ(e.where(), QString::fromUtf16(c.where)) << e.what();
            EXPECT_TRUE(e.message().contains(QString::fromUtf16(c.message))) << e.what();
        }
    }
}

// The step budget holds inside the new constructs too: a with block and an except handler
// that loop for ever, and recursion through a nested routine.
TEST(ScriptTest, RunawayScriptsInNewConstructsEnd) {
    // The third script goes no deeper than about 60 calls, well below the limit of 200, but each Q
    // calls itself twice, which doubles the calls at each level. Neither the depth nor a loop
    // counter can end it, so it needs a limit on the work of the whole run.
    TestContext ctx;
    ctx.objects = {u"MEMO1"_s};
    const char16_t* scripts[] = {
        u"var n: Integer; begin with Memo1 do repeat n := n + 1 until False; end.",
        u"var n: Integer; begin try raise Exception.Create('x'); except while True do "
        u"n := n + 1; end; end.",
        u"procedure P; procedure Q(d: Integer); begin if d < 60 then begin Q(d + 1); "
        u"Q(d + 1); end; end; begin Q(0); end; begin P; end.",
    };
    for (const char16_t* text : scripts) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        Script s = Script::compile(QString::fromUtf16(text));
        // The limit is far above what a stop needs to be noticed, yet small enough to keep the
        // endless loops in the first two scripts short.
        s.setIterationLimit(1000);
        try {
            s.runMain(ctx);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(u"stopped"_s)) << e.what();
        }
    }
}

// Statements nested deeper than any script needs are a compile error, not a crash.
TEST(ScriptTest, DeeplyNestedStatementsAreAnError) {
    // Each begin has its end, so the text is correct apart from its depth, and the depth alone has
    // to cause the error.
    const QString text = u"begin "_s + QString(u"begin "_s).repeated(50000) +
                         QString(u"end; "_s).repeated(50000) + u"end."_s;
    EXPECT_THROW(Script::compile(text), Error);
    // The counterpart of the case above: 100 levels must still compile, so the limit has to stay
    // above that.
    EXPECT_NO_THROW(Script::compile(u"begin "_s + QString(u"begin "_s).repeated(100) +
                                    QString(u"end; "_s).repeated(100) + u"end."_s));
    // expressions too: parentheses, signs, operator chains, calls and sets
    const QString deep[] = {
        QString(u"("_s).repeated(50000) + u"1"_s + QString(u")"_s).repeated(50000),
        QString(u"-"_s).repeated(50000) + u"1"_s,
        u"1"_s + QString(u" + 1"_s).repeated(50000),
        QString(u"Abs("_s).repeated(50000) + u"1"_s + QString(u")"_s).repeated(50000),
        QString(u"["_s).repeated(50000) + u"1"_s + QString(u"]"_s).repeated(50000),
    };
    // The chain of 50000 additions has no brackets and looks flat, but it is refused like the
    // nested forms. Declaring x keeps an undeclared name from being the cause of the error.
    for (const QString& e : deep)
        EXPECT_THROW(Script::compile(u"var x: integer; begin x := "_s + e + u"; end."_s), Error);
}

// Scripts that would run (nearly) for ever end with an error, even when they catch errors:
// nested loops, a loop whose stop is caught and repeated, and wide recursion.
TEST(ScriptTest, RunawayScriptsEnd) {
    // The first script asks for 100000 * 100000 rounds, ten thousand million in all. In the second
    // the empty except swallows the stop of the inner loop and repeat begins again, so an error
    // still has to get out of the try. The third makes about 2 to the power of 61 calls while
    // staying 61 levels deep, under the limit for nesting.
    TestContext ctx;
    const char16_t* scripts[] = {
        u"var i, j, n: Integer; begin for i := 1 to 100000 do for j := 1 to 100000 do "
        u"n := n + 1; end.",
        u"var n: Integer; begin repeat try while True do n := n + 1; except end; until False; "
        u"end.",
        u"procedure P(d: Integer); begin if d < 60 then begin P(d + 1); P(d + 1); end; end; "
        u"begin P(0); end.",
    };
    for (const char16_t* text : scripts) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        Script s = Script::compile(QString::fromUtf16(text));
        s.setIterationLimit(1000);
        try {
            s.runMain(ctx);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // The error must come out of runMain even for the script that catches errors, and its
            // text must say that the script was stopped.
            EXPECT_TRUE(e.message().contains(u"stopped"_s)) << e.what();
        }
    }
}

// Scripts that would take memory without end stop at the limit of a run: a text doubled, an
// array filled with large texts, a text that grows by one line at a time.
TEST(ScriptTest, ScriptsThatGrowWithoutEndStopAtTheMemoryLimit) {
    // The memory limit is one setting shared by all scripts, not a part of a Script. It is kept
    // here and put back at the end, so that later tests run with the usual value.
    const qint64 before = scriptMemoryLimit();
    // 16 shifted left by 20 bits is 16,777,216 bytes. The check for "16 MB" in the message below
    // depends on this number, so both have to change together.
    setScriptMemoryLimit(qint64(16) << 20);
    TestContext ctx;
    // Each ends with an error that names the limit, even where errors are caught.
    const char16_t* scripts[] = {
        u"var s: String; begin s := 'x'; while True do s := s + s; end.",
        u"var s: String; begin s := 'x'; repeat try while True do s := s + s; except end; "
        u"until False; end.",
        u"var a: array of String; i: Integer; begin SetLength(a, 1000); for i := 0 to 999 do "
        u"a[i] := StringOfChar('x', 100000); end.",
        u"var a, b, c: String; begin a := StringOfChar('x', 900000); b := a + a + a + a; "
        u"c := b + b + b; end.",
        u"var s: String; begin s := StringOfChar('x', 1000000); "
        u"s := ReplaceStr(s, 'x', StringOfChar('y', 100)); end.",
        u"var s: String; begin s := StringOfChar('x', 1000000); "
        u"s := StringReplace(s, 'x', StringOfChar('y', 100), [rfReplaceAll]); end.",
        u"procedure P(s: String; d: Integer); var t: String; begin t := s + 'x'; "
        u"if d < 150 then P(t, d + 1); end; begin P(StringOfChar('x', 100000), 0); end.",
    };
    // The sizes in numbers: doubling 'x' 24 times gives 16,777,216 characters; 1000 texts of
    // 100000 make 100 million, as does replacing a million letters by 100 each. The script without
    // loops reaches 3,600,000 characters in b and 10,800,000 in c, at two bytes each. The
    // recursion holds a text of over 100000 characters at each of up to 151 levels, still under
    // the limit of 200 nested calls.
    for (const char16_t* text : scripts) {
        SCOPED_TRACE(QString::fromUtf16(text).toStdString());
        Script s = Script::compile(QString::fromUtf16(text));
        // Doubling passes the memory limit after some 24 rounds, so with 1000 allowed the memory
        // limit is what ends that loop, not the count of rounds.
        s.setIterationLimit(1000);
        try {
            s.runMain(ctx);
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            // The message must name the memory limit also for the script that catches the error
            // and tries again, not some later consequence of it.
            EXPECT_TRUE(e.message().contains(u"16 MB"_s)) << e.what();
        }
    }
    // Under the limit the same forms run, again and again: what a routine held is given back.
    Script fits = Script::compile(
        u"var R: Integer; procedure P; var t: String; begin t := StringOfChar('x', 1000000); "
        u"R := R + Length(t); end; var i: Integer; begin for i := 1 to 50 do P; end."_s);
    // Each call of P holds a million characters and 50 calls together hold far more than 16 MB.
    // This passes only if the local text is taken off the account when the routine ends.
    ASSERT_NO_THROW(fits.runMain(ctx));
    Value r;
    ASSERT_TRUE(fits.global(u"R"_s, r));
    // 50 calls times 1,000,000 characters: the total proves that each call ran to its end.
    EXPECT_EQ(r, Value(qint64(50000000)));
    setScriptMemoryLimit(before);
}

} // namespace
