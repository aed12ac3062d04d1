/*
 * Makes a throwaway Ed25519 key and uses it to sign update manifests for tests. A manifest carries
 * two kinds of signature: one over the installer's bytes, and one per signer over the release
 * statement that describes the installer. OpenSSL failures in making the key or signing throw.
 */
#include "update_signing.h"

#include "release_statement.h"

#include <QCryptographicHash>
#include <openssl/evp.h>
#include <stdexcept>

TestSigningKey::TestSigningKey() : m_key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free)
{
    if (!m_key) throw std::runtime_error("no Ed25519 key");
}

QByteArray TestSigningKey::publicKeyBase64() const
{
    QByteArray raw(32, '\0');
    // The length goes in as the buffer's size and comes back as the bytes written; a raw Ed25519
    // public key is 32 bytes, 44 characters in base64.
    size_t length = 32;
    EVP_PKEY_get_raw_public_key(m_key.get(), reinterpret_cast<unsigned char *>(raw.data()), &length);
    return raw.toBase64();
}

QByteArray TestSigningKey::signBase64(const QByteArray &data) const
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(64, '\0');
    size_t length = 64;
    // Ed25519 does its own hashing, so the digest argument stays null and the data is signed in
    // one call. The signature is 64 bytes, 88 characters in base64.
    if (EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, m_key.get()) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(data.constData()), size_t(data.size())) != 1)
        throw std::runtime_error("signing failed");
    return signature.toBase64();
}

nlohmann::ordered_json TestSigningKey::manifest(const QByteArray &installer, const QString &url,
                                                const QString &build, const QString &notes) const
{
    return manifest({this}, installer, url, build, notes);
}

nlohmann::ordered_json TestSigningKey::manifest(const QList<const TestSigningKey *> &signers,
                                                const QByteArray &installer, const QString &url,
                                                const QString &build, const QString &notes)
{
    ReleaseStatement release;
    // Text that is not a number becomes 0 here, while the manifest's "build" keeps the text as
    // given.
    release.build = build.toLongLong();
    release.version = QStringLiteral("0.2.0");
    release.sha256 = QCryptographicHash::hash(installer, QCryptographicHash::Sha256);
    release.size = installer.size();
    // The text is made once, so the bytes signed are the same ones published under "release"; any
    // change to them would invalidate the signatures.
    const QByteArray statement = release.text();
    nlohmann::ordered_json signatures = nlohmann::ordered_json::array();
    for (const TestSigningKey *signer : signers)
        signatures.push_back(signer->signBase64(statement).toStdString());
    // The first signer alone signs the installer, so the list must not be empty. With two signers,
    // "release_signatures" has two entries in list order and "signature" is still the first one's.
    return nlohmann::ordered_json{{"version", release.version.toStdString()},
                                  {"build", build.toStdString()},
                                  {"notes", notes.toStdString()},
                                  {"windows", url.toStdString()},
                                  {"sha256", sha256Hex(installer).toStdString()},
                                  {"signature", signers.value(0)->signBase64(installer).toStdString()},
                                  {"release", statement.toStdString()},
                                  {"release_signatures", signatures}};
}

QString sha256Hex(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}
