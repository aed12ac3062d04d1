/*
 * Checks an update in two stages. verifiedRelease loads the keys, decodes the signatures, requires
 * one of them to hold over the statement's bytes, and only then parses the statement and compares
 * it with the manifest. verifyInstallerDigest hashes the file on disk and compares the result with
 * the digest it is given. Refusals are thrown as InstallerRejected, so a normal return means that
 * stage passed. Nothing is remembered between the two, so the caller carries the signed digest
 * from the first to the second.
 */
#include "installer_verify.h"

#include "update_info.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <algorithm>
#include <memory>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <optional>
#include <vector>

#ifndef NORVI_UPDATE_PUBLIC_KEY
#define NORVI_UPDATE_PUBLIC_KEY ""
#endif

namespace {

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

std::optional<QByteArray> strictBase64(const QString &text)
{
    // Decoding stops at the first bad character instead of skipping it. Empty text decodes to
    // empty bytes and still counts as success, so callers check the size.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

QByteArray manifestDigest(const QString &text)
{
    const QString trimmed = text.trimmed();
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    // Hex goes first because 64 hex digits are also valid base64, but of 48 bytes. A 32-byte
    // digest in padded base64 has 44 characters, so the two forms cannot be confused.
    if (hex.match(trimmed).hasMatch()) return QByteArray::fromHex(trimmed.toLatin1());
    if (const auto bytes = strictBase64(trimmed); bytes && bytes->size() == 32) return *bytes;
    throw InstallerRejected("o SHA-256 do manifesto nao esta em um formato valido");
}

PKey publisherKey(const QByteArray &base64)
{
    const auto der = strictBase64(QString::fromLatin1(base64));
    PKey key(nullptr, &EVP_PKEY_free);
    // The decoded size picks the form: exactly 32 bytes is the raw key, any other non-empty size
    // is tried as DER.
    if (der && der->size() == 32) {
        key.reset(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                              reinterpret_cast<const unsigned char *>(der->constData()), 32));
    } else if (der && !der->isEmpty()) {
        const auto *cursor = reinterpret_cast<const unsigned char *>(der->constData());
        key.reset(d2i_PUBKEY(nullptr, &cursor, long(der->size())));
        // d2i_PUBKEY accepts every algorithm OpenSSL knows, so an RSA key, for instance, parses
        // well and has to be dropped here.
        if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) key.reset();
    }
    if (!key) throw InstallerRejected("a chave publica do publicador desta versao e invalida");
    return key;
}

// Every key of the list; a build carries the old and the new key while the publisher rotates.
std::vector<PKey> publisherKeys(const QByteArray &list)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    std::vector<PKey> keys;
    for (const QString &item : QString::fromLatin1(list).split(separators, Qt::SkipEmptyParts))
        keys.push_back(publisherKey(item.toLatin1()));
    // The list returned is never empty. One bad item makes publisherKey throw for the whole list,
    // even when the others are good.
    if (keys.empty())
        throw InstallerRejected("esta versao foi gerada sem a chave publica do publicador; "
                                "nenhum instalador pode ser verificado");
    return keys;
}

bool holds(EVP_PKEY *key, const QByteArray &message, const QByteArray &signature)
{
    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    // Ed25519 hashes the message itself, so no digest is named and the message goes in as a single
    // call. OpenSSL may return a negative number on error, hence the comparison with 1 rather than
    // a test for non-zero.
    return ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key) == 1 &&
           EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size())) == 1;
}

bool present(const std::optional<QString> &text)
{
    // Blank text counts as missing.
    return text && !text->trimmed().isEmpty();
}

} // namespace

QByteArray builtInUpdateKey()
{
    return QByteArray(NORVI_UPDATE_PUBLIC_KEY);
}

bool signedByPublisher(const QByteArray &message, const QByteArray &signature, const QByteArray &publicKeys)
{
    // All keys are loaded before the first is tried, so a malformed second key throws even if the
    // first would have matched.
    for (const PKey &key : publisherKeys(publicKeys))
        if (holds(key.get(), message, signature)) return true;
    return false;
}

ReleaseStatement verifiedRelease(const UpdateInfo &info, const QByteArray &publicKeys)
{
    publisherKeys(publicKeys); // a build that cannot verify anything says so first
    if (!present(info.release))
        throw InstallerRejected("o manifesto nao traz a declaracao assinada do publicador");
    if (info.releaseSignatures.isEmpty())
        throw InstallerRejected("o manifesto nao traz a assinatura do instalador");
    if (!present(info.sha256)) throw InstallerRejected("o manifesto nao traz o SHA-256 do instalador");

    QList<QByteArray> signatures;
    for (const QString &text : info.releaseSignatures) {
        const auto signature = strictBase64(text);
        // An Ed25519 signature is always 64 bytes. One malformed entry refuses the manifest, even
        // beside a good one.
        if (!signature || signature->size() != 64)
            throw InstallerRejected("a assinatura do manifesto nao esta em um formato valido");
        signatures.append(*signature);
    }
    // The exact bytes the publisher signed; the statement is read only once they hold.
    const QByteArray text = info.release->toUtf8();
    // One match between any signature and any key is enough: with two signatures and two keys, up
    // to four checks run.
    const bool signedByOne = std::any_of(signatures.cbegin(), signatures.cend(), [&](const QByteArray &s) {
        return signedByPublisher(text, s, publicKeys);
    });
    if (!signedByOne)
        throw InstallerRejected("a assinatura do instalador nao confere com a chave do publicador");

    const auto release = ReleaseStatement::parse(text);
    if (!release) throw InstallerRejected("a declaracao assinada do manifesto nao esta em um formato valido");
    if (info.build != release->build)
        throw InstallerRejected("o build do manifesto nao e o assinado pelo publicador");
    if (info.version != release->version)
        throw InstallerRejected("a versao do manifesto nao e a assinada pelo publicador");
    // Compared as raw bytes, so upper-case hex, lower-case hex and base64 of the same digest all
    // agree.
    if (manifestDigest(*info.sha256) != release->sha256)
        throw InstallerRejected("o SHA-256 do manifesto nao e o assinado pelo publicador");
    // A genuine but older installer would bring back the faults it had.
    if (release->build <= UpdateInfo::kRunningBuild)
        throw InstallerRejected("o build assinado (" + std::to_string(release->build) +
                                ") nao e mais novo que o build em uso (" +
                                std::to_string(UpdateInfo::kRunningBuild) + ")");
    // Reached only with a build strictly above the running one: if 120 is running, a signed 120 is
    // refused and 121 passes.
    return *release;
}

void verifyInstallerDigest(const QString &path, const QByteArray &digest)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // addData reads the file to its end and returns false if reading fails, so a partial read is
    // not judged by its hash.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        throw InstallerRejected("nao foi possivel ler o instalador baixado");
    if (hash.result() != digest)
        throw InstallerRejected("o instalador baixado nao confere com o SHA-256 do manifesto");
}
