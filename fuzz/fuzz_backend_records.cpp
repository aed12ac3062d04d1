// Any JSON value through every backend record's decoder, as the value itself and as each element
// of a list. A decoder gives a record or fails with DecodeError; the same bytes give the same
// record; the stored session and the stored id-name pairs read back as they were written, and so
// do the WhatsApp lists kept for a campaign; what the campaign editor sends back reads as what it
// read; what the screens show of the customer, the DID, the day and the CRM holds no blank line.
#include "break_type.h"
#include "call_info_item.h"
#include "campaign_settings.h"
#include "crm_answers.h"
#include "crm_client.h"
#include "crm_company.h"
#include "crm_match.h"
#include "customer_rows.h"
#include "day_totals.h"
#include "did_setting.h"
#include "dnc_entry.h"
#include "form_field.h"
#include "history_entry.h"
#include "models.h"
#include "report_view.h"
#include "wa_cache.h"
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

bool blank(const QString &text)
{
    return text.trimmed().isEmpty();
}

// The customer's rows of the console's panel and details screen.
void decodeCustomerRows(const CurrentCall &call, const CurrentCall &callAgain)
{
    const QList<CustomerRow> details = customerDetailRows(call);
    require(customerDetailRows(callAgain) == details);
    require(details.size() <= 4 + qsizetype(call.fields.size()));
    int names = 0;
    for (const auto &[label, value] : details) {
        require(!blank(value));
        names += label == u"Nome";
    }
    require(names <= 1);
    for (const CustomerRow &row : callPanelRows(call))
        require(!row.second.isEmpty() && (blank(row.second) || details.contains(row)));
    if (!hasComplementaryData(call))
        for (const CustomerRow &row : details)
            require(row.first == u"Nome" || row.first == u"Telefone");
}

// The campaign editor: the body of a save reads back as what was read, and a time the agent picked
// goes out as that time.
void decodeCampaign(const Json &value, const Json &again)
{
    const CampaignSettings read = CampaignSettings::fromJson(value);
    require(CampaignSettings::fromJson(again) == read);
    const Json body = read.body();
    const CampaignSettings sent = CampaignSettings::fromJson(parseJsonBytes(jsonBytes(body)));
    require(sent.body() == body);
    require(sent.active == read.active && sent.script == read.script &&
            sent.retries == read.retries.trimmed());
    require(sent.dailyStart.value == read.dailyStart.value && sent.dailyEnd.value == read.dailyEnd.value);
    require(sent.firstDate.value == read.firstDate.value && sent.lastDate.value == read.lastDate.value);

    CampaignSettings picked = read;
    const QTime time(int(value.size() % 24), int(jsonBytes(value).size() % 60));
    picked.dailyEnd.value = time;
    picked.dailyEnd.changed = true;
    require(CampaignSettings::fromJson(picked.body()).dailyEnd.value == time);
}

// The WhatsApp lists kept for a campaign read back as kept, and never for another campaign.
void decodeWaCache(const Json &value, const Json &again)
{
    const Json *owner = jsonMember(value, "campaign_id");
    const std::optional<qint64> named = owner ? parseInteger(jsonText(*owner)) : std::nullopt;
    for (const std::optional<qint64> campaign : {std::optional<qint64>(), named, std::optional<qint64>(1)}) {
        const std::optional<WaCache> kept = WaCache::forCampaign(value, campaign);
        require(WaCache::forCampaign(again, campaign) == kept);
        if (!kept) continue;
        require(kept->campaignId == WaCache::requestedCampaign(campaign));
        const Json stored = parseJsonBytes(jsonBytes(kept->toJson()));
        require(WaCache::forCampaign(stored, campaign) == kept);
        const std::optional<qint64> other = kept->campaignId ? std::nullopt : std::optional<qint64>(7);
        require(!WaCache::forCampaign(stored, other));
    }
}

// The CRM's answers as the customer registration shows them.
void decodeCrm(const Json &value, const Json &again)
{
    const CrmMatch match = CrmMatch::fromJson(value);
    require(CrmMatch::fromJson(again) == match);
    for (const QChar c : match.cnpjDigits)
        require(c >= u'0' && c <= u'9');

    const std::optional<CrmCompany> company = CrmCompany::fromAnswer(value);
    const std::optional<CrmCompany> companyAgain = CrmCompany::fromAnswer(again);
    require(company.has_value() == companyAgain.has_value());
    if (company) {
        require(companyAgain->rows() == company->rows());
        require(!blank(company->title()));
        for (const auto &row : company->rows())
            require(!blank(row.second));
    }

    for (const bool registration : {false, true}) {
        const auto decode = registration ? &CrmClient::fromRegistration : &CrmClient::fromEmailCheck;
        const CrmClient client = decode(value);
        require(decode(again) == client);
        if (client.id) require(client.idText == QString::number(*client.id));
        if (client.kind == CrmClient::Kind::None) {
            require(!client.id && client.idText.isEmpty() && !client.name && !client.adminBase);
            // A failed registration always tells why.
            require(registration == !blank(client.failure));
        } else {
            require(client.failure.isEmpty());
        }
    }
}

// Records read by the console's own parts and the administration screens.
void decodeConsoleRecords(const Json &value, const Json &again)
{
    const DayTotals day = DayTotals::fromReport(value);
    require(DayTotals::fromReport(again) == day);
    const Json report{{"connection", {{"hms", jsonString(day.connected)}}},
                      {"calls", {{"answered", jsonString(day.answered)}, {"total", jsonString(day.total)}}}};
    require(DayTotals::fromReport(parseJsonBytes(jsonBytes(report))) == day);

    const DidSetting did = DidSetting::fromJson(value);
    require(DidSetting::fromJson(again) == did);
    require(!did.did || !did.did->isEmpty());
    const Json setting{{"outboundcid", jsonOrNull(did.did)}, {"did", "ignored"}, {"inbound", did.inbound}};
    require(DidSetting::fromJson(parseJsonBytes(jsonBytes(setting))).inbound == did.inbound);
    if (did.did) require(DidSetting::fromJson(setting) == did);

    decodeCampaign(value, again);
    decodeWaCache(value, again);
    decodeCrm(value, again);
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
    const CurrentCall callAgain = CurrentCall::fromJson(again);
    require(sameCall(callAgain, call));
    for (const qint64 id : call.formIds)
        require(id > 0);
    decodeCustomerRows(call, callAgain);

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
    decodeConsoleRecords(value, again);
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
    // List answers hold their records as elements, of the list itself or of its "data"; other
    // answers hold theirs as their "data".
    const Json *list = value.is_object() ? jsonPresent(value, "data") : &value;
    if (list && list->is_array())
        for (const Json &element : *list)
            decodeEach(element, element);
    else if (list && list->is_object())
        decodeEach(*list, *list);
    return 0;
}
