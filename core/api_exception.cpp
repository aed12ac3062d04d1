/*
 * Builds the texts shown for failures. The certificate error picks its wording when constructed
 * and carries it as what(), so the two text functions handle it like any other exception; they
 * differ only in how they treat an ApiException.
 */
#include "api_exception.h"

namespace {

QString untrustedText(bool changed)
{
    if (changed)
        return QStringLiteral("O certificado do servidor mudou desde que foi confiado; confira com o "
                              "administrador e, se for legitimo, confie no novo na tela de configuracao");
    return QStringLiteral("certificado do servidor nao confiavel; confira-o na tela de configuracao");
}

} // namespace

// The base is built before the members, so the text comes from a free function given the `changed`
// parameter, not from m_changed.
UntrustedCertificate::UntrustedCertificate(QString hostPort, QString fingerprint, bool changed)
    : NetworkError(untrustedText(changed)), m_hostPort(std::move(hostPort)),
      m_fingerprint(std::move(fingerprint)), m_changed(changed)
{
}

QString failureText(const std::exception &error, const QString &prefix)
{
    // The pointer form of the cast gives null for other types instead of throwing.
    if (const auto *api = dynamic_cast<const ApiException *>(&error)) return api->message();
    return prefix + QString::fromUtf8(error.what());
}

QString prefixedFailure(const std::exception &error, const QString &prefix)
{
    return prefix + QString::fromUtf8(error.what());
}
