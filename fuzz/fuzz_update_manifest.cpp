// One update manifest through the record and the publisher checks the console makes before it
// offers anything. A key made at start-up re-signs each input's statement as well, so the checks
// after the signature (build, version, digest, older build) are reached too.
#include "installer_verify.h"
#include "release_statement.h"
#include "update_info.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <openssl/evp.h>

namespace {

EVP_PKEY *g_key = nullptr;
QByteArray g_publicKey;

QByteArray sign(const QByteArray &message)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(64, '\0');
    size_t length = 64;
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, g_key) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(message.constData()),
                       size_t(message.size())) != 1)
        std::abort();
    return signature.toBase64();
}

// Either the verified statement, which then names the manifest's own build and version and a
// build above the running one, or InstallerRejected; anything else escapes and is a finding.
void verify(const UpdateInfo &info)
{
    try {
        const ReleaseStatement release = verifiedRelease(info, g_publicKey);
        if (release.build != info.build || release.version != info.version ||
            release.build <= UpdateInfo::kRunningBuild || release.sha256.size() != 32)
            std::abort();
    } catch (const InstallerRejected &) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_key = EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519");
    QByteArray raw(32, '\0');
    size_t length = 32;
    if (!g_key ||
        EVP_PKEY_get_raw_public_key(g_key, reinterpret_cast<unsigned char *>(raw.data()), &length) != 1)
        std::abort();
    g_publicKey = raw.toBase64();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Json manifest = parseJsonBytes(bytes);
    if (!manifest.is_object()) return 0;
    const UpdateInfo info = UpdateInfo::fromJson(manifest);
    if (!(UpdateInfo::fromJson(parseJsonBytes(bytes)) == info))
        std::abort(); // the same bytes, the same record

    verify(info);
    if (!info.release) return 0;
    UpdateInfo resigned = info;
    resigned.releaseSignatures = {QString::fromLatin1(sign(info.release->toUtf8()))};
    verify(resigned);

    // A statement that reads writes itself back to one that reads the same.
    if (const auto release = ReleaseStatement::parse(info.release->toUtf8())) {
        const auto again = ReleaseStatement::parse(release->text());
        if (!again || again->build != release->build || again->version != release->version ||
            again->sha256 != release->sha256)
            std::abort();
    }
    return 0;
}
