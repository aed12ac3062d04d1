#include "installer_verify.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <memory>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <optional>

#ifndef NORVI_UPDATE_PUBLIC_KEY
#define NORVI_UPDATE_PUBLIC_KEY ""
#endif

namespace {

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

std::optional<QByteArray> strictBase64(const QString &text)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return std::nullopt;
    return *decoded;
}

QByteArray expectedDigest(const QString &text)
{
    const QString trimmed = text.trimmed();
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{64}$"));
    if (hex.match(trimmed).hasMatch()) return QByteArray::fromHex(trimmed.toLatin1());
    if (const auto bytes = strictBase64(trimmed); bytes && bytes->size() == 32) return *bytes;
    throw InstallerRejected("o SHA-256 do manifesto nao esta em um formato valido");
}

PKey publisherKey(const QByteArray &base64)
{
    if (base64.trimmed().isEmpty())
        throw InstallerRejected("esta versao foi gerada sem a chave publica do publicador; "
                                "nenhum instalador pode ser verificado");
    const auto der = strictBase64(QString::fromLatin1(base64));
    PKey key(nullptr, &EVP_PKEY_free);
    if (der && der->size() == 32) {
        key.reset(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                              reinterpret_cast<const unsigned char *>(der->constData()), 32));
    } else if (der) {
        const auto *cursor = reinterpret_cast<const unsigned char *>(der->constData());
        key.reset(d2i_PUBKEY(nullptr, &cursor, long(der->size())));
        if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) key.reset();
    }
    if (!key) throw InstallerRejected("a chave publica do publicador desta versao e invalida");
    return key;
}

// The file's bytes, mapped when possible: installers are large and Ed25519 signs the whole message.
class FileBytes
{
public:
    explicit FileBytes(const QString &path) : m_file(path)
    {
        if (!m_file.open(QIODevice::ReadOnly))
            throw InstallerRejected("nao foi possivel ler o instalador baixado");
        if (m_file.size() > 0) m_data = m_file.map(0, m_file.size());
        if (!m_data) {
            m_copy = m_file.readAll();
            m_data = reinterpret_cast<const uchar *>(m_copy.constData());
        }
    }
    const uchar *data() const { return m_data; }
    size_t size() const { return m_copy.isNull() ? size_t(m_file.size()) : size_t(m_copy.size()); }

private:
    QFile m_file;
    QByteArray m_copy;
    const uchar *m_data = nullptr;
};

} // namespace

QByteArray builtInUpdateKey()
{
    return QByteArray(NORVI_UPDATE_PUBLIC_KEY);
}

void verifyInstaller(const QString &path, const QString &sha256, const QString &signatureBase64,
                     const QByteArray &publicKeyBase64)
{
    PKey key = publisherKey(publicKeyBase64);
    const QByteArray digest = expectedDigest(sha256);
    const auto signature = strictBase64(signatureBase64);
    if (!signature || signature->size() != 64)
        throw InstallerRejected("a assinatura do manifesto nao esta em um formato valido");

    const FileBytes bytes(path);
    const QByteArray actual = QCryptographicHash::hash(
        QByteArrayView(reinterpret_cast<const char *>(bytes.data()), qsizetype(bytes.size())),
        QCryptographicHash::Sha256);
    if (actual != digest)
        throw InstallerRejected("o instalador baixado nao confere com o SHA-256 do manifesto");

    MdCtx ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    const bool valid =
        ctx && EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
        EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature->constData()),
                         size_t(signature->size()), bytes.data(), bytes.size()) == 1;
    if (!valid) throw InstallerRejected("a assinatura do instalador nao confere com a chave do publicador");
}
