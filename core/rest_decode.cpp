/*
 * Turns a raw HTTP answer into checked JSON in two stages. restDecode settles the charset, parses
 * the body and judges the envelope, returning the whole object or throwing; restObjectPayload and
 * restListPayload then unwrap that object and check its shape. No state is kept between calls.
 */
#include "rest_decode.h"

#include "api_exception.h"
#include "models.h"

#include <QStringDecoder>

namespace {

// Looks for key.failure.message one level at a time; a missing or non-object step gives null, so
// the caller can simply try the next key. The pointer refers into `decoded` and lives no longer
// than it does.
const Json *failureMessage(const Json &decoded, const char *key)
{
    const Json *holder = jsonMember(decoded, key);
    if (!holder || !holder->is_object()) return nullptr;
    const Json *failure = jsonMember(*holder, "failure");
    if (!failure || !failure->is_object()) return nullptr;
    return jsonPresent(*failure, "message");
}

// A blank message would leave the agent with a failure and no reason: it counts as absent.
void throwIfMessage(const Json *message)
{
    if (!message) return;
    const QString text = jsonText(*message);
    if (!text.trimmed().isEmpty()) throw ApiException(text);
}

// The body's encoding by the charset of its Content-Type; none: read as Latin-1.
std::optional<QStringConverter::Encoding> bodyEncoding(const QByteArray &contentType)
{
    const QList<QByteArray> parts = contentType.split(';');
    const QByteArray media = parts.value(0).trimmed().toLower();
    QByteArray charset;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts[i].trimmed();
        // Quotes are dropped, so charset="utf-8" and charset=utf-8 read the same; if the parameter
        // is repeated, the last one wins.
        if (param.toLower().startsWith("charset=")) charset = param.mid(8).trimmed().replace('"', "");
    }
    if (charset.isEmpty() && media == "application/json") return QStringConverter::Utf8;
    // A charset name Qt does not know yields none as well, so such a body is read as Latin-1,
    // which cannot fail to decode.
    if (!charset.isEmpty()) return QStringConverter::encodingForName(charset.constData());
    return std::nullopt;
}

} // namespace

QString restBodyText(const HttpAnswer &answer, bool *ok)
{
    *ok = true;
    const std::optional<QStringConverter::Encoding> encoding = bodyEncoding(answer.contentType);
    if (!encoding) return QString::fromLatin1(answer.body);
    QStringDecoder decoder(*encoding);
    QString text = decoder(answer.body);
    *ok = !decoder.hasError();
    return text;
}

Json restDecode(const HttpAnswer &answer)
{
    const QString invalid = QStringLiteral("Resposta invalida do servidor (HTTP ") +
                            QString::number(answer.status) + QStringLiteral(")");
    // UTF-8 (nearly every answer) is parsed from the bytes as they came: the parser refuses
    // malformed UTF-8 itself. Other charsets are turned into UTF-8 first.
    const bool utf8 = bodyEncoding(answer.contentType) == QStringConverter::Utf8;
    QByteArray converted;
    if (!utf8) {
        bool decoded = false;
        const QString text = restBodyText(answer, &decoded);
        if (!decoded) throw ApiException(invalid);
        converted = text.toUtf8();
    }
    bool tooDeep = false;
    const Json value = parseJsonBytes(utf8 ? answer.body : converted, &tooDeep);
    // Tested before the object check, so that excessive nesting is reported as DecodeError and not
    // as an invalid answer.
    if (tooDeep)
        throw DecodeError(QStringLiteral("resposta do servidor aninhada em mais de %1 niveis")
                              .arg(kMaxJsonDepth)
                              .toStdString());
    if (!value.is_object()) throw ApiException(invalid);

    const Json *ok = jsonMember(value, "ok");
    // Only a boolean false counts as refusal; a missing or non-boolean "ok" leaves the verdict to
    // the status. Thus 200 with "ok": false fails, and so does 404 with "ok": true.
    const bool okFalse = ok && ok->is_boolean() && !ok->get<bool>();
    if (answer.status <= 399 && !okFalse) return value;

    // The first non-blank message wins: "error", then response.failure.message, then
    // result.failure.message. The bare status is the last resort.
    throwIfMessage(jsonPresent(value, "error"));
    for (const char *key : {"response", "result"})
        throwIfMessage(failureMessage(value, key));
    throw ApiException(QStringLiteral("Erro HTTP ") + QString::number(answer.status));
}

Json restObjectPayload(const Json &decoded)
{
    const Json *data = jsonPresent(decoded, "data");
    const Json &payload = data ? *data : decoded;
    if (!payload.is_object()) throw DecodeError("resposta do servidor em formato inesperado");
    return payload;
}

Json restListPayload(Json &&decoded, const char *member)
{
    const Json *list = jsonPresent(decoded, "data");
    // With a member asked for, a "data" that is not an object counts as absent and gives an empty
    // list, not an error.
    if (list && member) list = list->is_object() ? jsonPresent(*list, member) : nullptr;
    if (!list) return Json::array();
    if (!list->is_array()) throw DecodeError("resposta do servidor em formato inesperado");
    // Every element is checked before the move, so a throw leaves `decoded` intact.
    for (const Json &element : *list)
        if (!element.is_object()) throw DecodeError("resposta do servidor em formato inesperado");
    // `decoded` is the caller's to give away: its list is moved out, not copied.
    return std::move(const_cast<Json &>(*list));
}
