/*
 * Turns an HTTP answer into a JSON object or an exception carrying text for the agent. The body is
 * decoded by its declared charset, checked for depth, parsed, and only then judged by status and
 * "ok". The payload functions take the result of restDecode and pick out the object or list a
 * caller needs.
 */
#include "rest_decode.h"

#include "api_exception.h"
#include "models.h"

#include <QStringDecoder>

namespace {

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
    // Returning means no usable message was found, so the caller goes on to its next candidate.
    if (!message) return;
    const QString text = jsonText(*message);
    if (!text.trimmed().isEmpty()) throw ApiException(text);
}

} // namespace

QString restBodyText(const HttpAnswer &answer, bool *ok)
{
    const QList<QByteArray> parts = answer.contentType.split(';');
    const QByteArray media = parts.value(0).trimmed().toLower();
    QByteArray charset;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray param = parts[i].trimmed();
        // The name is matched without regard to case and quotes are dropped; if the parameter is
        // repeated, the last one wins.
        if (param.toLower().startsWith("charset=")) charset = param.mid(8).trimmed().replace('"', "");
    }
    *ok = true;
    std::optional<QStringConverter::Encoding> encoding;
    if (charset.isEmpty() && media == "application/json")
        encoding = QStringConverter::Utf8;
    else if (!charset.isEmpty())
        encoding = QStringConverter::encodingForName(charset.constData());
    // Reached for an unknown charset, or for none on a type other than JSON. Latin-1 maps every
    // byte to a character, so this path can't fail.
    if (!encoding) return QString::fromLatin1(answer.body);
    QStringDecoder decoder(*encoding);
    // The conversion to QString is what runs the decoder, so its error state means something only
    // after this line.
    QString text = decoder(answer.body);
    *ok = !decoder.hasError();
    return text;
}

Json restDecode(const HttpAnswer &answer)
{
    const QString invalid = QStringLiteral("Resposta invalida do servidor (HTTP ") +
                            QString::number(answer.status) + QStringLiteral(")");
    bool decoded = false;
    const QString text = restBodyText(answer, &decoded);
    if (!decoded) throw ApiException(invalid);
    const QByteArray utf8 = text.toUtf8();
    // Measured on the raw text, so that too deep a nesting is refused before the parser meets it.
    if (jsonNestingDepth(utf8) > kMaxJsonDepth)
        throw DecodeError(QStringLiteral("resposta do servidor aninhada em mais de %1 niveis")
                              .arg(kMaxJsonDepth)
                              .toStdString());
    const Json value = parseJsonBytes(utf8);
    // Comes before the status check: an error page that isn't a JSON object is reported as an
    // invalid answer with its HTTP number.
    if (!value.is_object()) throw ApiException(invalid);

    const Json *ok = jsonMember(value, "ok");
    const bool okFalse = ok && ok->is_boolean() && !ok->get<bool>();
    // Both signs must agree: status 200 with "ok": false is a failure, and so is status 500 with
    // "ok": true. A missing or non-boolean "ok" leaves the decision to the status.
    if (answer.status <= 399 && !okFalse) return value;

    // The first message that isn't blank is thrown, in the order error, response, result; the bare
    // status is the last resort.
    throwIfMessage(jsonPresent(value, "error"));
    for (const char *key : {"response", "result"})
        throwIfMessage(failureMessage(value, key));
    throw ApiException(QStringLiteral("Erro HTTP ") + QString::number(answer.status));
}

Json restObjectPayload(const Json &decoded)
{
    const Json *data = jsonPresent(decoded, "data");
    // Without "data" the whole answer is the payload.
    const Json &payload = data ? *data : decoded;
    if (!payload.is_object()) throw DecodeError("resposta do servidor em formato inesperado");
    return payload;
}

Json restListPayload(const Json &decoded, const char *member)
{
    const Json *list = jsonPresent(decoded, "data");
    // With a member name the list is looked for inside "data"; with null, "data" itself must be
    // the list.
    if (list && member) list = list->is_object() ? jsonPresent(*list, member) : nullptr;
    if (!list) return Json::array();
    if (!list->is_array()) throw DecodeError("resposta do servidor em formato inesperado");
    // One element that isn't an object refuses the whole list, so callers can read members without
    // checking each entry's type.
    for (const Json &element : *list)
        if (!element.is_object()) throw DecodeError("resposta do servidor em formato inesperado");
    return *list;
}
