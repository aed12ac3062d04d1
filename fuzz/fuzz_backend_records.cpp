// Any JSON value through every backend record's decoder, as the value itself and as each element
// of a list. A decoder gives a record or fails with DecodeError; the same bytes give the same
// record; the stored session and the stored id-name pairs read back as they were written.
#include "break_type.h"
#include "form_field.h"
#include "models.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition) std::abort();
}

bool sameCall(const CurrentCall &a, const CurrentCall &b)
{
    return a.hasCall == b.hasCall && a.callId == b.callId && a.campaignId == b.campaignId &&
           a.formIds == b.formIds && a.callerId == b.callerId && a.phone == b.phone &&
           a.contactName == b.contactName && a.campaign == b.campaign &&
           a.whatsappEnabled == b.whatsappEnabled && a.crmEnabled == b.crmEnabled && a.fields == b.fields &&
           a.callType == b.callType;
}

// `again` is the same value decoded from the same bytes a second time.
void decodeEach(const Json &value, const Json &again)
{
    try {
        const AuthResult session = AuthResult::fromJson(value);
        require(AuthResult::fromJson(again) == session);
        require(AuthResult::fromJson(parseJsonBytes(jsonBytes(session.toJson()))) == session);
    } catch (const DecodeError &) {
    }

    const CurrentCall call = CurrentCall::fromJson(value);
    require(sameCall(CurrentCall::fromJson(again), call));
    for (const qint64 id : call.formIds)
        require(id > 0);

    const IdName pair = IdName::fromJson(value);
    require(IdName::fromJson(again) == pair);
    require(IdName::fromJson(parseJsonBytes(jsonBytes(pair.toJson()))) == pair);

    const FormField field = FormField::fromJson(value);
    require(FormField::fromJson(again) == field);
    require(field.type == field.type.toUpper());

    const BreakType pause = BreakType::fromJson(value);
    const BreakType pauseAgain = BreakType::fromJson(again);
    require(pause.id == pauseAgain.id && pause.name == pauseAgain.name &&
            pause.description == pauseAgain.description);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const Json value = parseJsonBytes(bytes);
    if (value.is_discarded()) return 0;
    const Json again = parseJsonBytes(bytes);
    require(again == value);
    decodeEach(value, again);
    // List answers hold their records as elements, of the list itself or of its "data".
    const Json *list = value.is_object() ? jsonPresent(value, "data") : &value;
    if (list && list->is_array())
        for (const Json &element : *list)
            decodeEach(element, element);
    return 0;
}
