// The simulated backend's administration state: campaign settings, the do-not-call list and the
// DID of each extension.
#include "call_center.h"
#include "phone_number.h"

#include <QDate>
#include <QTime>

namespace {

// A member the body names: its text, or none when it is null (the backend clears it).
std::optional<QString> textMember(const Json &body, const char *key)
{
    // The member must be present, since the pointer is used without a null test; updateCampaign
    // calls this only after its own jsonMember check.
    const Json *value = jsonMember(body, key);
    // Numbers pass as well as text, so retries may arrive as 3 or "3". A boolean, array or object
    // is answered with 400.
    if (!value->is_null() && !value->is_string() && !value->is_number())
        throw SimError(400, QStringLiteral("Valor invalido em %1.").arg(QString::fromLatin1(key)));
    return value->is_null() ? std::nullopt : std::optional<QString>(jsonText(*value));
}

// A cleared member (none) passes, because null is how a client removes a limit. Hours, minutes and
// seconds are all required: "08:00:00" passes, "08:00" does not.
void requireTime(const std::optional<QString> &text, const char *key)
{
    if (text && !QTime::fromString(*text, QStringLiteral("HH:mm:ss")).isValid())
        throw SimError(400,
                       QStringLiteral("Horario invalido em %1: %2").arg(QString::fromLatin1(key), *text));
}

void requireDate(const std::optional<QString> &text, const char *key)
{
    if (!text) return;
    // Either a plain date or a date with a time is accepted, and the text is kept as sent, so both
    // forms can end up in a campaign.
    const bool valid = QDate::fromString(*text, QStringLiteral("yyyy-MM-dd")).isValid() ||
                       QDateTime::fromString(*text, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid();
    if (!valid)
        throw SimError(400, QStringLiteral("Data invalida em %1: %2").arg(QString::fromLatin1(key), *text));
}

} // namespace

// Changes only the members that the body names: an absent one keeps its value, while a null one is
// cleared where the field allows it. Edits go to a copy that replaces the campaign at the end, so
// a throw halfway leaves the stored campaign as it was.
void CallCenter::updateCampaign(qint64 id, const Json &body)
{
    auto it = std::find_if(m_campaigns.begin(), m_campaigns.end(),
                           [id](const SimCampaign &c) { return c.id == id; });
    if (it == m_campaigns.end()) throw SimError(404, QStringLiteral("Campanha %1 nao encontrada.").arg(id));
    // Checked in full before anything changes, as one update.
    SimCampaign next = *it;
    if (jsonMember(body, "estatus")) {
        // Null turns into empty text and is then refused, so the status can't be cleared. Lower
        // case is accepted but stored in upper case: "i" becomes "I".
        const QString status = textMember(body, "estatus").value_or(QString()).toUpper();
        if (status != QStringLiteral("A") && status != QStringLiteral("I"))
            throw SimError(400, QStringLiteral("estatus deve ser A ou I."));
        next.estatus = status;
    }
    if (jsonMember(body, "retries")) {
        next.retries = textMember(body, "retries");
        // A cleared value counts as 0 here just to pass the check; the field itself stays none.
        // "-1" and "abc" are both refused.
        const auto count = next.retries ? parseInteger(*next.retries) : std::optional<qint64>(0);
        if (!count || *count < 0) throw SimError(400, QStringLiteral("retries deve ser um inteiro >= 0."));
    }
    // Pairs each JSON key with a pointer to its field, so one loop reads, stores and checks both
    // times. The dates below work the same way.
    const std::pair<const char *, std::optional<QString> SimCampaign::*> times[] = {
        {"daytime_init", &SimCampaign::daytimeInit}, {"daytime_end", &SimCampaign::daytimeEnd}};
    for (const auto &[key, member] : times)
        if (jsonMember(body, key)) {
            next.*member = textMember(body, key);
            requireTime(next.*member, key);
        }
    const std::pair<const char *, std::optional<QString> SimCampaign::*> dates[] = {
        {"datetime_init", &SimCampaign::datetimeInit}, {"datetime_end", &SimCampaign::datetimeEnd}};
    for (const auto &[key, member] : dates)
        if (jsonMember(body, key)) {
            next.*member = textMember(body, key);
            requireDate(next.*member, key);
        }
    // Null gives an empty script, not none, unlike the times and dates.
    if (jsonMember(body, "script")) next.script = textMember(body, "script").value_or(QString());
    *it = next;
}

// Adds an active entry and returns its id. The number is stored as typed, since isBlocked reduces
// both sides to digits when it compares. Earlier entries aren't searched, so blocking a number
// twice makes two entries, and it stays blocked until both are gone.
qint64 CallCenter::blockNumber(const QString &number, std::optional<qint64> callId)
{
    if (asciiDigits(number).isEmpty()) throw SimError(400, QStringLiteral("Numero invalido: %1").arg(number));
    Json entry = Json::object();
    entry["id"] = m_nextDncId;
    entry["caller_id"] = number.toStdString();
    entry["date_income"] = engineTime(QDateTime::currentDateTime()).toStdString();
    entry["status"] = "A";
    if (callId) entry["call_id"] = *callId;
    m_dnc.append(entry);
    // The increment comes after the value is taken, so the caller gets the same id that was
    // written into the entry.
    return m_nextDncId++;
}

// Deletes the entry outright instead of marking it inactive. An entry without an id can't be
// reached this way, because an empty optional never equals a number.
void CallCenter::unblockNumber(qint64 id)
{
    for (qsizetype i = 0; i < m_dnc.size(); ++i)
        if (jsonOptionalInteger(m_dnc[i], "id") == id) {
            m_dnc.removeAt(i);
            return;
        }
    throw SimError(404, QStringLiteral("Registro DNC %1 nao encontrado.").arg(id));
}

// Compares digits only, so "(00) 98888-0001" matches an entry for "00988880001". The whole digit
// string must be equal; a number with an extra prefix is a different one.
bool CallCenter::isBlocked(const QString &phone) const
{
    const QString digits = asciiDigits(phone);
    // Without this, text with no digits would match an active entry whose caller_id is missing or
    // has no digits.
    if (digits.isEmpty()) return false;
    for (const Json &entry : m_dnc) {
        // An entry without a status counts as active, and case is ignored, so "a" blocks too.
        const QString status = jsonOptionalText(entry, "status").value_or(QStringLiteral("A")).toUpper();
        if (status == QStringLiteral("A") &&
            asciiDigits(jsonOptionalText(entry, "caller_id").value_or(QString())) == digits)
            return true;
    }
    return false;
}

// An extension is known when some user has it as ramal. A known one without a stored DID gives a
// default-constructed setting, not an error.
SimExtensionDid CallCenter::extensionDid(const QString &extension) const
{
    const bool known = std::any_of(m_users.cbegin(), m_users.cend(),
                                   [&extension](const SimUser &u) { return u.ramal == extension; });
    if (!known) throw SimError(404, QStringLiteral("Ramal %1 nao encontrado.").arg(extension));
    return m_dids.value(extension);
}

void CallCenter::setExtensionDid(const QString &extension, const QString &did, const Json &apply)
{
    // Also serves as the check that the extension exists, and throws 404 before anything is
    // stored.
    SimExtensionDid setting = extensionDid(extension);
    // Stricter than blockNumber: the text must be digits throughout, with no spaces or
    // punctuation.
    if (did.isEmpty() || asciiDigits(did) != did)
        throw SimError(400, QStringLiteral("DID invalido: %1").arg(did));
    setting.outboundCid = did;
    setting.did = did;
    setting.inbound = Json::object({{"destination", extension.toStdString()}});
    setting.lastApply = apply;
    m_dids.insert(extension, setting);
}

void CallCenter::clearExtensionDid(const QString &extension, const Json &apply)
{
    // Called for its 404 on an unknown extension; the setting it returns is blanked on the next
    // line.
    SimExtensionDid setting = extensionDid(extension);
    setting = SimExtensionDid{};
    setting.lastApply = apply;
    // The entry is kept, blank apart from lastApply, so the result of the clearing can still be
    // read through extensionDid.
    m_dids.insert(extension, setting);
}
