/*
 * Checks that an error keeps its message, its shown text and its place apart, and that what() is
 * the text in UTF-8. A small derived class puts the place into its text, and the tests catch it
 * through both of its bases to see that nothing is lost on the way.
 */
#include "common/error.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using common::Error;
using common::Place;

namespace {

// A class that names its place in its text, as the expression errors do.
class LineError : public Error {
public:
    // The base is built first, so place() is already filled when the text is composed. setText
    // changes the text only; message() stays as passed. The message goes in with the last arg, so
    // a "%1" inside it is not replaced.
    LineError(const QString& message, int line) : Error(message, Place::inFile(u"a.sql"_s, line)) {
        setText(u"%1, line %2: %3"_s.arg(place().file).arg(line).arg(message));
    }
};

} // namespace

TEST(Error, CarriesMessagePlaceAndUtf8Text) {
    const QString message = u"Soubor nelze načíst: Přehled tržeb/ÚVOD.sql"_s;
    const Error error(message, Place::inStatement(u"select * from zboží"_s, 3));
    EXPECT_EQ(error.message(), message);
    // Without a setText call the text is the message itself.
    EXPECT_EQ(error.text(), message);
    EXPECT_EQ(error.place().file, QString());
    EXPECT_EQ(error.place().line, 3);
    EXPECT_EQ(error.place().statement, u"select * from zboží"_s);
    EXPECT_STREQ(error.what(), message.toUtf8().constData());
    EXPECT_EQ(QString::fromUtf8(error.what()), message);

    const Error bare(u"žádné místo"_s);
    EXPECT_EQ(bare.place(), Place());
    EXPECT_EQ(bare.place().line, -1);
}

TEST(Error, CaughtAsTheBaseKeepsTheTextOfItsClass) {
    try {
        throw LineError(u"chybí středník"_s, 4);
    } catch (const std::exception& error) {
        // Through std::exception only what() can be reached, so the text set in the derived
        // constructor has to arrive there.
        EXPECT_STREQ(error.what(), "a.sql, line 4: chybí středník");
    }
    try {
        throw LineError(u"chybí středník"_s, 4);
    } catch (const Error& error) {
        EXPECT_EQ(error.message(), u"chybí středník"_s);
        EXPECT_EQ(error.text(), u"a.sql, line 4: chybí středník"_s);
        EXPECT_EQ(error.place(), Place::inFile(u"a.sql"_s, 4));
        const Error copy = error; // sliced, but text and what() travel with it
        EXPECT_EQ(QString::fromUtf8(copy.what()), error.text());
    }
}
