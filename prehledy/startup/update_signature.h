#pragma once
// The signature of a downloaded installer: Ed25519 over the installer's bytes, kept beside it
// as base64 on one line ("setupps.exe.sig"). The public key is the raw 32-byte Ed25519 key in
// base64 ([Update] PublicKey of prehledy.INI). scripts/sign-update.sh writes such signatures.

#include <QByteArray>
#include <QString>

namespace prehledy {

enum class SignatureCheck {
    Valid,
    NoKey,            // no public key configured
    BadKey,           // the configured key is not base64 of 32 bytes
    MissingSignature, // the signature file is missing or empty
    BadSignature,     // not base64 of 64 bytes, or it does not match the bytes
};

// Checks the signature text (the file's content; blanks and line ends around it ignored)
// of data against the base64 public key.
SignatureCheck checkSignature(const QByteArray& data, const QByteArray& signatureText,
                              const QString& publicKeyBase64);

// Checks the file at path against the signature file at signaturePath.
SignatureCheck checkSignedFile(const QString& path, const QString& signaturePath,
                               const QString& publicKeyBase64);

// A short text of a result for the transfer log.
QString signatureCheckText(SignatureCheck check);

} // namespace prehledy
