// The protected per-user key-value store the settings live in.
#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>
#include <stdexcept>

// The store itself failed (locked, unavailable, refused); distinct from a missing key.
class StoreError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class SecureStore
{
public:
    virtual ~SecureStore() = default;
    // None when the key is missing; throws StoreError when the store fails.
    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<> write(QString key, QString value) = 0;
    // Removing a missing key is not a failure.
    virtual QCoro::Task<> remove(QString key) = 0;
};
