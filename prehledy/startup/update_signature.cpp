/*
 * Judges whether an installer's bytes carry a matching Ed25519 signature and words the verdict for
 * the transfer log. checkSignedFile reads both files and hands their content to checkSignature,
 * which decodes key and signature and lets OpenSSL compare them with the data. Valid comes from
 * one place, after OpenSSL has answered 1; a failure on the way ends in another value.
 */
#include "prehledy/startup/update_signature.h"

#include <QFile>

#include <openssl/evp.h>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace prehledy {
namespace {

// Exact decoded sizes: 32 bytes are 44 base64 characters with padding, 64 bytes are 88.
constexpr qsizetype keySize = 32;
constexpr qsizetype signatureSize = 64;

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::optional<QByteArray> decodeBase64(const QByteArray& text, qsizetype expectedSize) {
    // Trimming comes first because the strict option would reject the line end after the text as a
    // decoding error.
    const auto decoded = QByteArray::fromBase64Encoding(
        text.trimmed(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != expectedSize)
        return std::nullopt;
    return decoded.decoded;
}

} // namespace

SignatureCheck checkSignature(const QByteArray& data, const QByteArray& signatureText,
                              const QString& publicKeyBase64) {
    // The key is judged before the signature, so without a key the answer is NoKey even when the
    // signature is missing too.
    if (publicKeyBase64.trimmed().isEmpty())
        return SignatureCheck::NoKey;
    const auto key = decodeBase64(publicKeyBase64.toLatin1(), keySize);
    if (!key)
        return SignatureCheck::BadKey;
    if (signatureText.trimmed().isEmpty())
        return SignatureCheck::MissingSignature;
    const auto signature = decodeBase64(signatureText, signatureSize);
    if (!signature)
        return SignatureCheck::BadSignature;

    std::unique_ptr<EVP_PKEY, KeyDeleter> publicKey(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key->constData()),
        static_cast<size_t>(key->size())));
    if (!publicKey)
        return SignatureCheck::BadKey;
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
    // Ed25519 hashes internally, so no digest is named here.
    if (!context ||
        EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, publicKey.get()) != 1)
        return SignatureCheck::BadSignature;
    const int verified = EVP_DigestVerify(
        context.get(), reinterpret_cast<const unsigned char*>(signature->constData()),
        static_cast<size_t>(signature->size()),
        reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()));
    // OpenSSL answers 0 for a mismatch and may answer a negative number for other errors, so only
    // 1 counts.
    return verified == 1 ? SignatureCheck::Valid : SignatureCheck::BadSignature;
}

SignatureCheck checkSignedFile(const QString& path, const QString& signaturePath,
                               const QString& publicKeyBase64) {
    QFile signatureFile(signaturePath);
    // Reads at most 1048576 bytes; a file that does not open gives an empty text, which
    // checkSignature treats as missing.
    const QByteArray signatureText =
        signatureFile.open(QIODevice::ReadOnly) ? signatureFile.read(1 << 20) : QByteArray();
    QFile file(path);
    // Keeps the order of checkSignature: a missing key is reported before an unreadable file.
    if (!file.open(QIODevice::ReadOnly))
        return publicKeyBase64.trimmed().isEmpty() ? SignatureCheck::NoKey
                                                   : SignatureCheck::BadSignature;
    return checkSignature(file.readAll(), signatureText, publicKeyBase64);
}

QString signatureCheckText(SignatureCheck check) {
    switch (check) {
    case SignatureCheck::Valid:
        return u"podpis souhlasí"_s;
    case SignatureCheck::NoKey:
        return u"není nastaven veřejný klíč ([Update] PublicKey)"_s;
    case SignatureCheck::BadKey:
        return u"veřejný klíč ([Update] PublicKey) není platný"_s;
    case SignatureCheck::MissingSignature:
        return u"podpis chybí"_s;
    case SignatureCheck::BadSignature:
        return u"podpis nesouhlasí"_s;
    }
    return QString();
}

} // namespace prehledy
