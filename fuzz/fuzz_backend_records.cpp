// Any JSON value through every backend record's decoder, as the value itself and as each element
// of a list. A decoder gives a record or fails with DecodeError; the same bytes give the same
// record; the stored session and the stored id-name pairs read back as they were written.
#include "break_type.h"
#include "call_info_item.h"
#include "crm_answers.h"
#include "dnc_entry.h"
#include "form_field.h"
#include "history_entry.h"
#include "models.h"
#include "report_view.h"
#include "wa_records.h"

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

bool sameHistory(const HistoryEntry &a, const HistoryEntry &b)
{
    return a.id == b.id && a.phone == b.phone && a.status == b.status && a.campaign == b.campaign &&
           a.start == b.start && a.duration == b.duration && a.hasRecording == b.hasRecording &&
           a.fields == b.fields;
}

// Records of the follow-up, history, report, administration, WhatsApp and CRM screens.
void decodeScreenRecords(const Json &value, const Json &again)
{
    require(CallInfoItem::fromJson(again) == CallInfoItem::fromJson(value));
    const DncEntry dnc = DncEntry::fromJson(value);
    require(DncEntry::fromJson(again) == dnc);
    require(dnc.status == dnc.status.toUpper());

    const HistoryEntry call = HistoryEntry::fromJson(value);
    require(sameHistory(HistoryEntry::fromJson(again), call));
    require(!call.title().isEmpty());
    require(call.fieldLines().size() == qsizetype(call.fields.size()));
    (void)call.subtitle();

    const ReportView report = ReportView::fromJson(value);
    require(ReportView::fromJson(again).toVariant() == report.toVariant());
    for (const auto *section : {&report.breaks, &report.statuses, &report.options})
        for (const ReportLine &line : *section)
            require(line.share >= 0 && line.share <= 1);

    const WaInbox inbox = WaInbox::fromJson(value);
    require(WaInbox::fromJson(again) == inbox);
    require(WaInbox::fromJson(parseJsonBytes(jsonBytes(inbox.toJson()))) == inbox);
    const WaCanned canned = WaCanned::fromJson(value);
    require(WaCanned::fromJson(again) == canned);
    require(WaCanned::fromJson(parseJsonBytes(jsonBytes(canned.toJson()))) == canned);

    try {
        for (const Json &match : crmMatches(value))
            require(match.is_object());
    } catch (const DecodeError &) {
    }
    try {
        require(crmTemplateNames(again) == crmTemplateNames(value));
    } catch (const DecodeError &) {
    }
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

    decodeScreenRecords(value, again);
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
