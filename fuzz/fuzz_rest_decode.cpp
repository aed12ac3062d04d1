// One backend answer through the frame's reading of it: two bytes of status, a Content-Type line,
// then the body. The body's text, the envelope's verdict and the payload unwrapping either give a
// value or fail with the project's own failures (ApiException, DecodeError); the same answer read
// twice gives the same result. The body's one-pass parse agrees with a depth scan and a plain parse.
#include "api_exception.h"
#include "models.h"
#include "rest_decode.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace {

void require(bool condition)
{
    if (!condition) std::abort();
}

struct Verdict
{
    std::optional<Json> value;
    QString failure;
};

Verdict decodeOnce(const HttpAnswer &answer)
{
    try {
        return {restDecode(answer), {}};
    } catch (const ApiException &e) {
        return {std::nullopt, e.message()};
    } catch (const DecodeError &e) { // nested deeper than any answer
        return {std::nullopt, QString::fromUtf8(e.what())};
    }
}

void unwrap(const Json &decoded)
{
    try {
        require(restObjectPayload(decoded).is_object());
    } catch (const DecodeError &) {
    }
    for (const char *member : {static_cast<const char *>(nullptr), "campaigns"}) {
        try {
            const Json list = restListPayload(Json(decoded), member);
            require(list.is_array());
            for (const Json &element : list)
                require(element.is_object());
        } catch (const DecodeError &) {
        }
    }
}

// The one-pass parse agrees with a depth scan followed by the library's own parse.
void parseAgrees(const QByteArray &bytes)
{
    bool tooDeep = false;
    const Json once = parseJsonBytes(bytes, &tooDeep);
    // The parser reads a NUL byte as the end of the input, so the scan stops there too. A scan that
    // finds it too deep may still see the parser stop earlier, at a fault.
    const qsizetype nul = bytes.indexOf('\0');
    if (jsonNestingDepth(nul < 0 ? bytes : bytes.left(nul)) > kMaxJsonDepth) {
        require(once.is_discarded());
        return;
    }
    require(!tooDeep);
    const Json plain = Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
    require(once.is_discarded() == plain.is_discarded());
    if (!plain.is_discarded()) require(once == plain);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2) return 0;
    HttpAnswer answer;
    answer.status = ((data[0] << 8) | data[1]) % 600;
    const QByteArray rest(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));
    const qsizetype newline = rest.indexOf('\n');
    answer.contentType = newline < 0 ? rest : rest.left(newline);
    answer.body = newline < 0 ? QByteArray() : rest.mid(newline + 1);

    bool ok = false;
    bool okAgain = false;
    const QString text = restBodyText(answer, &ok);
    require(restBodyText(answer, &okAgain) == text && okAgain == ok);

    parseAgrees(answer.body);
    const Verdict verdict = decodeOnce(answer);
    const Verdict again = decodeOnce(answer);
    require(verdict.value == again.value && verdict.failure == again.failure);
    if (verdict.value) {
        require(verdict.value->is_object());
        unwrap(*verdict.value);
    } else {
        require(!verdict.failure.isEmpty());
    }
    return 0;
}
