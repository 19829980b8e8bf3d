// What the session does for every stage: a file handed to the desktop.
#include "prehledy/base/session.h"
#include "testsupport/scripted_interaction.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace prehledy;

TEST(Session, AFileThatNoProgramOpensIsNamedToThePerson) {
    ScriptedInteraction person;
    Session session(parseStartOptions({}), person, QString());
    EXPECT_TRUE(session.openFile(u"/tmp/a.pdf"_s));
    EXPECT_TRUE(person.messages.empty());

    person.filesOpen = false;
    EXPECT_FALSE(session.openFile(u"/tmp/prehled.pdf"_s));
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_EQ(person.messages[0].text,
              u"Soubor nelze otevřít (chybí program, který ho zobrazí): /tmp/prehled.pdf"_s);
    EXPECT_EQ(person.messages[0].icon, MessageIcon::Stop);

    // Nobody to tell in web mode.
    person.messages.clear();
    person.isAttended = false;
    EXPECT_FALSE(session.openFile(u"/tmp/prehled.pdf"_s));
    EXPECT_TRUE(person.messages.empty());
    EXPECT_EQ(person.openedFiles.size(), 3);
}
