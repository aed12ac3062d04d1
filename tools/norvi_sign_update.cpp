// norvi-sign-update: the publisher's side of the self-update.
//
//   norvi-sign-update keygen PRIVATE_KEY.pem
//       Makes a new Ed25519 key (the file is readable by its owner only) and prints the public
//       key in base64, the value of the build option NORVI_UPDATE_PUBLIC_KEY.
//   norvi-sign-update pubkey PRIVATE_KEY.pem
//       Prints the public key of an existing key in base64.
//   norvi-sign-update sign --key PRIVATE_KEY.pem [--key OTHER_KEY.pem ...] --installer SETUP.exe
//                          --url ADDRESS --version 0.1.1 --build 58 [--notes-file NOTES.txt]
//                          [--out MANIFEST.json]
//       Writes the update manifest for the installer: version, build, notes, the installer's
//       address ("windows"), its SHA-256 (hex), the Ed25519 signature of the installer by the
//       first key (base64; read by consoles made before the release statement), the statement binding
//       build, version, SHA-256 and size ("release"), and its signature by every key given
//       ("release_signatures"; more than one while the publisher rotates keys).
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <vector>

#include "release_statement.h"

namespace {

using PKey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

[[noreturn]] void fail(const QString &message)
{
    QTextStream(stderr) << "norvi-sign-update: " << message << Qt::endl;
    std::exit(1);
}

QByteArray rawPublicKey(EVP_PKEY *key)
{
    QByteArray raw(32, '\0');
    size_t length = size_t(raw.size());
    if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char *>(raw.data()), &length) != 1 ||
        length != 32)
        fail(QStringLiteral("a chave nao e Ed25519"));
    return raw;
}

PKey readKey(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("nao consegui ler a chave ") + path);
    const QByteArray pem = file.readAll();
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.constData(), int(pem.size())),
                                                  &BIO_free);
    PKey key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    if (!key || EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519)
        fail(QStringLiteral("a chave privada nao e uma chave Ed25519 em PEM: ") + path);
    return key;
}

void printPublicKey(EVP_PKEY *key)
{
    QTextStream(stdout) << rawPublicKey(key).toBase64() << Qt::endl;
}

int keygen(const QString &path)
{
    if (QFile::exists(path))
        fail(QStringLiteral("ja existe um arquivo em ") + path + QStringLiteral("; nada foi feito"));
    PKey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free);
    if (!key) fail(QStringLiteral("nao consegui gerar a chave"));
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        fail(QStringLiteral("nao consegui escrever a chave"));
    char *data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    // Created with owner-only permissions before the secret goes in.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFile::ReadOwner | QFile::WriteOwner) ||
        file.write(data, length) != length || !file.flush())
        fail(QStringLiteral("nao consegui gravar ") + path);
    printPublicKey(key.get());
    return 0;
}

QByteArray signBytes(EVP_PKEY *key, const QByteArray &bytes)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    QByteArray signature(64, '\0');
    size_t length = size_t(signature.size());
    if (!ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key) != 1 ||
        EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char *>(signature.data()), &length,
                       reinterpret_cast<const unsigned char *>(bytes.constData()), size_t(bytes.size())) != 1)
        fail(QStringLiteral("nao consegui assinar"));
    signature.truncate(qsizetype(length));
    return signature;
}

int sign(const QCommandLineParser &options)
{
    for (const char *required : {"key", "installer", "url", "version", "build"})
        if (options.value(QString::fromLatin1(required)).isEmpty())
            fail(QStringLiteral("falta --") + QString::fromLatin1(required));
    bool buildOk = false;
    const qlonglong build = options.value(QStringLiteral("build")).toLongLong(&buildOk);
    if (!buildOk || build <= 0) fail(QStringLiteral("--build precisa ser um numero inteiro positivo"));

    std::vector<PKey> keys;
    for (const QString &path : options.values(QStringLiteral("key")))
        keys.push_back(readKey(path));
    QFile installer(options.value(QStringLiteral("installer")));
    if (!installer.open(QIODevice::ReadOnly))
        fail(QStringLiteral("nao consegui ler ") + installer.fileName());
    const QByteArray bytes = installer.readAll();

    ReleaseStatement release;
    release.build = build;
    release.version = options.value(QStringLiteral("version"));
    release.sha256 = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    release.size = bytes.size();
    const QByteArray statement = release.text();
    nlohmann::ordered_json releaseSignatures = nlohmann::ordered_json::array();
    for (const PKey &key : keys)
        releaseSignatures.push_back(signBytes(key.get(), statement).toBase64().toStdString());

    QString notes;
    if (const QString notesPath = options.value(QStringLiteral("notes-file")); !notesPath.isEmpty()) {
        QFile file(notesPath);
        if (!file.open(QIODevice::ReadOnly)) fail(QStringLiteral("nao consegui ler ") + notesPath);
        notes = QString::fromUtf8(file.readAll());
    }

    nlohmann::ordered_json manifest;
    manifest["version"] = options.value(QStringLiteral("version")).toStdString();
    manifest["build"] = build;
    manifest["notes"] = notes.toStdString();
    manifest["windows"] = options.value(QStringLiteral("url")).toStdString();
    manifest["sha256"] = release.sha256.toHex().toStdString();
    // Consoles made before the release statement verify this one: the whole installer, first key.
    manifest["signature"] = signBytes(keys.front().get(), bytes).toBase64().toStdString();
    manifest["release"] = statement.toStdString();
    manifest["release_signatures"] = releaseSignatures;
    const QByteArray text = QByteArray::fromStdString(manifest.dump(2)) + '\n';

    if (const QString out = options.value(QStringLiteral("out")); !out.isEmpty()) {
        QFile file(out);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
            fail(QStringLiteral("nao consegui gravar ") + out);
    } else {
        std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Assina o instalador e escreve o manifesto de atualizacao."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("keygen | pubkey | sign"));
    for (const char *name : {"key", "installer", "url", "version", "build", "notes-file", "out"})
        parser.addOption(QCommandLineOption(QString::fromLatin1(name), QString(), QStringLiteral("value")));
    parser.process(app);

    const QStringList arguments = parser.positionalArguments();
    const QString command = arguments.value(0);
    if (command == QStringLiteral("keygen") && arguments.size() == 2) return keygen(arguments[1]);
    if (command == QStringLiteral("pubkey") && arguments.size() == 2) {
        printPublicKey(readKey(arguments[1]).get());
        return 0;
    }
    if (command == QStringLiteral("sign") && arguments.size() == 1) return sign(parser);
    parser.showHelp(2);
}
