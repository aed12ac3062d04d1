#include "api_exception.h"

QString failureText(const std::exception &error, const QString &prefix)
{
    if (const auto *api = dynamic_cast<const ApiException *>(&error)) return api->message();
    return prefix + QString::fromUtf8(error.what());
}

QString prefixedFailure(const std::exception &error, const QString &prefix)
{
    return prefix + QString::fromUtf8(error.what());
}
