// What the session does for every stage: a file handed to the desktop.
#include "prehledy/base/session.h"
#include "testsupport/scripted_interaction.h"

#include "common/paths.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace prehledy;

TEST(Session, AFileThatNoProgramOpensIsNamedToThePerson) {
    ScriptedInteraction person;
    // Empty arguments leave the start options at their defaults; the scripted person stands in for
    // the desktop and records each message and each file handed over.
    Session session(parseStartOptions({}), person, QString());
    EXPECT_TRUE(session.openFile(u"/tmp/a.pdf"_s));
    EXPECT_TRUE(person.messages.empty());

    person.filesOpen = false;
    EXPECT_FALSE(session.openFile(u"/tmp/prehled.pdf"_s));
    // ASSERT stops the test here, because the next lines index the first message.
    ASSERT_EQ(person.messages.size(), 1u);
    EXPECT_EQ(person.messages[0].text,
              u"Soubor nelze otevřít (chybí program, který ho zobrazí): /tmp/prehled.pdf"_s);
    EXPECT_EQ(person.messages[0].icon, MessageIcon::Stop);

    // Nobody to tell in web mode.
    person.messages.clear();
    person.isAttended = false;
    EXPECT_FALSE(session.openFile(u"/tmp/prehled.pdf"_s));
    EXPECT_TRUE(person.messages.empty());
    // An attempt that fails is recorded too: one file opened and two refused make three.
    EXPECT_EQ(person.openedFiles.size(), 3);
}

TEST(Session, ANameMatchingSeveralFilesInOtherCaseIsNotedInTheTrace) {
    QTemporaryDir dir;
    // The two names differ only in case and neither is exactly "vzor.fr3", so the lookup has to
    // choose. This needs a case-sensitive file system.
    for (const QString& name : {u"VZOR.fr3"_s, u"Vzor.FR3"_s}) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    common::setProgramFolder(dir.path());
    ScriptedInteraction person;
    {
        Session session(parseStartOptions({}), person, QString());
        EXPECT_EQ(common::programPath(u"vzor.fr3"_s), dir.filePath(u"VZOR.fr3"_s));
        ASSERT_EQ(session.trace().lines().size(), 1);
        EXPECT_TRUE(session.trace().lines()[0].contains(u"\"VZOR.fr3\", \"Vzor.FR3\""_s))
            << session.trace().lines()[0].toStdString();
    }
    // The session has gone: the warning no longer reaches it.
    QStringList warnings;
    common::resolveName(u"vzor.fr3"_s, dir.path(), &warnings);
    EXPECT_EQ(warnings.size(), 1);
    // With no session alive the same ambiguous lookup must still run through.
    EXPECT_NO_FATAL_FAILURE(common::programPath(u"vzor.fr3"_s));
    // The program folder is shared by the whole process; resetting it keeps later tests off the
    // temporary folder.
    common::setProgramFolder(QString());
}
