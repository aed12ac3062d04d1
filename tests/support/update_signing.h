// A publisher's key made per test run, to sign installers for the update tests.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

struct evp_pkey_st;

class TestSigningKey
{
public:
    TestSigningKey(); // a fresh Ed25519 key

    QByteArray publicKeyBase64() const;
    QByteArray signBase64(const QByteArray &data) const;

    // A manifest for `installer` at `url` as the publisher's tool writes it, signed with this key.
    nlohmann::ordered_json manifest(const QByteArray &installer, const QString &url,
                                    const QString &build = "58", const QString &notes = {}) const;
    // The same with the release signed by each of `signers`, the installer itself by the first.
    static nlohmann::ordered_json manifest(const QList<const TestSigningKey *> &signers,
                                           const QByteArray &installer, const QString &url,
                                           const QString &build = "58", const QString &notes = {});

private:
    std::shared_ptr<evp_pkey_st> m_key;
};

QString sha256Hex(const QByteArray &data);

// Where the update tests' server offers the manifest and the installer.
inline const QByteArray kManifestPath = "/apk/norvi_callcenter_update.json";
inline const QByteArray kInstallerPath = "/downloads/NORVI_CALLCENTER-Setup.exe";

// JSON written with single quotes, so it reads well in tables.
inline QByteArray jsonQuotes(const char *text)
{
    return QByteArray(text).replace('\'', '"');
}
