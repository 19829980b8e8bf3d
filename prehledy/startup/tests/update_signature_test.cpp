/*
 * Signs a small installer with a fresh key and checks that the signature is accepted for exactly
 * those bytes and that key, and refused with a fitting reason otherwise. SetUp signs first and
 * then reads the installer and its .sig file into memory, so the cases can alter copies and leave
 * the files as they are.
 */
#include "prehledy/startup/update_signature.h"

#include "update_tools.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace prehledy;

namespace {

// A file that cannot be opened gives the same empty array as an empty file.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An installer signed with scripts/sign-update.sh by the vendor's key.
class UpdateSignature : public ::testing::Test {
protected:
    void SetUp() override {
        installer = dir.filePath(u"setupps.exe"_s);
        QFile f(installer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("#!/bin/sh\nexit 0\n") + QByteArray(4000, 'x'));
        // Closing writes out the buffered bytes; the signing script is another process and would
        // otherwise read a shorter file.
        f.close();
        key = vendor.sign(installer);
        data = readAll(installer);
        signature = readAll(installer + u".sig"_s);
    }

    updatetest::SigningKey vendor;
    QTemporaryDir dir;
    QString installer;
    QString key;
    QByteArray data;
    QByteArray signature;
};

TEST_F(UpdateSignature, TheScriptWritesOneBase64LineThatChecksOut) {
    // An Ed25519 public key has 32 bytes and a signature 64, counted after Base64 decoding.
    ASSERT_EQ(QByteArray::fromBase64(key.toLatin1()).size(), 32);
    EXPECT_TRUE(signature.endsWith('\n'));
    EXPECT_EQ(signature.trimmed().count('\n'), 0);
    EXPECT_EQ(QByteArray::fromBase64(signature.trimmed()).size(), 64);
    EXPECT_EQ(checkSignedFile(installer, installer + u".sig"_s, key), SignatureCheck::Valid);
    EXPECT_EQ(checkSignature(data, "\r\n  " + signature.trimmed() + " \r\n", key),
              SignatureCheck::Valid);
}

struct BadCase {
    const char* name;
    QByteArray data;
    QByteArray signature;
    QString key;
    SignatureCheck expected;
};

TEST_F(UpdateSignature, AnythingButTheVendorsSignatureOfTheseBytesIsRefused) {
    QByteArray tampered = data;
    // The script text takes 17 bytes, so byte 20 is one of the x fillers and really changes.
    tampered[20] = 'y';
    // The bit is flipped in the decoded bytes, so the text encoded again is still proper Base64.
    QByteArray flipped = QByteArray::fromBase64(signature.trimmed());
    flipped[5] = char(flipped[5] ^ 1);
    const QString otherKey = updatetest::SigningKey().publicKey();
    // Blank text counts as a missing signature, malformed text as a bad one. Cutting to 40 Base64
    // characters leaves 30 of the 64 bytes.
    const BadCase cases[] = {
        {"one byte of the installer changed", tampered, signature, key,
         SignatureCheck::BadSignature},
        {"one bit of the signature changed", data, flipped.toBase64(), key,
         SignatureCheck::BadSignature},
        {"another vendor's key", data, signature, otherKey, SignatureCheck::BadSignature},
        {"signature cut short", data, signature.left(40), key, SignatureCheck::BadSignature},
        {"signature not base64", data, "not a signature!", key, SignatureCheck::BadSignature},
        {"no signature", data, "  \r\n", key, SignatureCheck::MissingSignature},
        {"no key", data, signature, QString(), SignatureCheck::NoKey},
        {"key of 31 bytes", data, signature, QString::fromLatin1(QByteArray(31, 'k').toBase64()),
         SignatureCheck::BadKey},
        {"key not base64", data, signature, u"klíč"_s, SignatureCheck::BadKey},
    };
    for (const BadCase& c : cases)
        EXPECT_EQ(checkSignature(c.data, c.signature, c.key), c.expected) << c.name;
    EXPECT_EQ(checkSignedFile(installer, dir.filePath(u"missing.sig"_s), key),
              SignatureCheck::MissingSignature);
}

} // namespace
