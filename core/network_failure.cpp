/*
 * Builds the Portuguese texts for failed or timed-out requests. networkErrorText maps Qt's error
 * codes to a short phrase with no capital or full stop, so it fits after a prefix, while
 * noAnswerText and stalledText give whole sentences and share secondsText for the time.
 */
#include "network_failure.h"

QString networkErrorText(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("o servidor recusou a conexao");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("conexao encerrada pelo servidor");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("servidor nao encontrado");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("tempo esgotado ao conectar ao servidor");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("conexao cancelada");
    case QNetworkReply::SslHandshakeFailedError:
        return QStringLiteral("falha na conexao segura (TLS) com o servidor");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return QStringLiteral("sem rede");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("o servidor redirecionou vezes demais");
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("o servidor redirecionou para um endereco inseguro");
    case QNetworkReply::ProxyConnectionRefusedError:
        return QStringLiteral("o proxy recusou a conexao");
    case QNetworkReply::ProxyConnectionClosedError:
        return QStringLiteral("conexao encerrada pelo proxy");
    case QNetworkReply::ProxyNotFoundError:
        return QStringLiteral("proxy nao encontrado");
    case QNetworkReply::ProxyTimeoutError:
        return QStringLiteral("tempo esgotado no proxy");
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return QStringLiteral("o proxy exige autenticacao");
    case QNetworkReply::UnknownContentError:
        return QStringLiteral("o conteudo da resposta nao pode ser lido");
    case QNetworkReply::ProtocolUnknownError:
        return QStringLiteral("endereco invalido: use http:// ou https://");
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::ProtocolFailure:
        return QStringLiteral("resposta fora do protocolo HTTP");
    // Codes without a phrase keep their number for diagnosis: ContentNotFoundError, 203 in Qt,
    // gives "falha de rede (codigo 203)".
    default:
        return QStringLiteral("falha de rede (codigo %1)").arg(int(error));
    }
}

QString secondsText(std::chrono::milliseconds timeout)
{
    const qint64 ms = timeout.count();
    // Whole seconds stay integers: 30000 gives "30 s" and 0 gives "0 s".
    if (ms % 1000 == 0) return QString::number(ms / 1000) + QStringLiteral(" s");
    // QString::number ignores the locale and writes a dot, so swapping it gives the Portuguese
    // comma. 'g' drops trailing zeros: 500 gives "0,5 s", 1250 gives "1,25 s".
    return QString::number(double(ms) / 1000.0, 'g', 6).replace(u'.', u',') + QStringLiteral(" s");
}

QString noAnswerText(std::chrono::milliseconds timeout, const QByteArray &method)
{
    const QString base = QStringLiteral("O servidor nao respondeu em ") + secondsText(timeout);
    // These methods only read, so repeating them needs no warning. The match is case-sensitive:
    // "get" would fall through to the text below.
    if (method == "GET" || method == "HEAD") return base + u'.';
    // The request may have arrived and only its answer been lost, so a blind repeat could do the
    // operation twice.
    return base + QStringLiteral("; nao se sabe se a operacao foi feita, confira antes de repetir.");
}

QString stalledText(std::chrono::milliseconds timeout)
{
    return QStringLiteral("O servidor parou de enviar dados por ") + secondsText(timeout) + u'.';
}
