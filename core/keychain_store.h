// The platform's protected store through qtkeychain: Secret Service on Linux,
// Credential Manager on Windows. Never falls back to plain text.
#pragma once

#include "secure_store.h"

class KeychainStore : public SecureStore
{
public:
    explicit KeychainStore(QString service = QStringLiteral("NORVI RADAVAZORO"));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString m_service;
};

// What a failed keychain job means for the person at the desk, and what to do about it.
QString keychainFailureText(int error);

// The production store: the keychain behind the chunking layer.
std::unique_ptr<SecureStore> makePlatformStore();
