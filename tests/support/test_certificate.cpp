/*
 * Builds a self-signed certificate in memory with OpenSSL and returns it with its key as PEM, plus
 * a fingerprint. The fields and the optional address extension are filled in first, because the
 * signature covers them and has to come last. Failed checks throw, and the owning pointers release
 * what was made up to then.
 */
#include "test_certificate.h"

#include <QCryptographicHash>
#include <functional>
#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdexcept>

namespace {

// The free function is a template argument, so the deleter has no state and one template serves
// every OpenSSL type here.
template <auto Free> struct Deleter
{
    template <typename T> void operator()(T *p) const { Free(p); }
};
template <typename T, auto Free> using Owned = std::unique_ptr<T, Deleter<Free>>;

void check(bool ok, const char *what)
{
    if (!ok) throw std::runtime_error(std::string("test certificate: ") + what);
}

QByteArray pemOf(const std::function<int(BIO *)> &write)
{
    Owned<BIO, BIO_free_all> bio(BIO_new(BIO_s_mem()));
    check(bio && write(bio.get()) == 1, "PEM");
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // The bytes belong to the BIO, which is freed on return, so they are copied out.
    return QByteArray(data, int(size));
}

} // namespace

TestCertificate TestCertificate::make(const QString &commonName, const QString &ipAddress)
{
    Owned<EVP_PKEY, EVP_PKEY_free> key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key");
    Owned<X509, X509_free> cert(X509_new());
    check(cert != nullptr, "certificate");
    // Version numbers count from zero: 2 means X.509 v3, which extensions require.
    check(X509_set_version(cert.get(), 2) == 1, "version");
    unsigned char serial[16];
    check(RAND_bytes(serial, sizeof serial) == 1, "serial");
    // Clearing the top bit keeps the number positive within 16 bytes: a first byte of 0x9c becomes
    // 0x1c. With the bit set, DER would need an extra leading zero byte.
    serial[0] &= 0x7f;
    Owned<BIGNUM, BN_free> number(BN_bin2bn(serial, sizeof serial, nullptr));
    check(BN_to_ASN1_INTEGER(number.get(), X509_get_serialNumber(cert.get())) != nullptr, "serial");
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
    // This pointer belongs to the certificate and must not be freed separately.
    X509_NAME *name = X509_get_subject_name(cert.get());
    const QByteArray cn = commonName.toUtf8();
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8,
                                     reinterpret_cast<const unsigned char *>(cn.constData()), -1, -1, 0) == 1,
          "name");
    // The name is copied, so it has to be complete by now; issuer and subject being equal is what
    // self-signed means.
    check(X509_set_issuer_name(cert.get(), name) == 1, "issuer");
    check(X509_set_pubkey(cert.get(), key.get()) == 1, "public key");
    if (!ipAddress.isEmpty()) {
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert.get(), cert.get(), nullptr, nullptr, 0);
        const QByteArray value = "IP:" + ipAddress.toLatin1();
        Owned<X509_EXTENSION, X509_EXTENSION_free> san(
            X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, value.constData()));
        check(san && X509_add_ext(cert.get(), san.get(), -1) == 1, "subject alternative name");
    }
    // X509_sign returns the signature's size, not 1, hence the different test.
    check(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signature");

    TestCertificate made;
    made.certificatePem = pemOf([&](BIO *bio) { return PEM_write_bio_X509(bio, cert.get()); });
    made.keyPem = pemOf([&](BIO *bio) {
        // No cipher is given, so the key is written unencrypted and can be loaded without a
        // passphrase.
        return PEM_write_bio_PrivateKey(bio, key.get(), nullptr, nullptr, 0, nullptr, nullptr);
    });
    unsigned char *der = nullptr;
    // Given a null pointer, i2d_X509 allocates the buffer itself, and the caller has to release it
    // with OPENSSL_free.
    const int derSize = i2d_X509(cert.get(), &der);
    check(derSize > 0, "DER");
    const QByteArray derBytes(reinterpret_cast<const char *>(der), derSize);
    OPENSSL_free(der);
    made.fingerprint = QString::fromLatin1(
        QCryptographicHash::hash(derBytes, QCryptographicHash::Sha256).toHex(':').toUpper());
    return made;
}
