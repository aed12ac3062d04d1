// The WhatsApp sender's backend: the inboxes, canned responses and macros offered per campaign,
// and the messages sent, kept in the "whatsapp_messages" collection the control endpoint lists.
#include "rest_routes.h"
#include "sim_json.h"

#include <algorithm>

namespace {

// One entry of the fixed inbox table. The ids are what /whatsapp/send accepts as "inbox_id", so
// they must stay unique: the lookup there takes the first match.
struct SimInbox
{
    qint64 id;
    const char *name;
    const char *channel;
    qint64 campaignId; // 0: offered for every campaign
};

// Receptivo SAC has a WhatsApp API inbox beside an e-mail one; Ativo Renovacao a web chat listed
// before its WhatsApp number; Pesquisa Satisfacao has WhatsApp switched off and offers nothing.
const SimInbox kInboxes[] = {
    {1, "Suporte", "whatsapp_api", 11},
    {2, "E-mail SAC", "email", 11},
    {3, "Chat site", "webchat", 12},
    {4, "Vendas WhatsApp", "whatsapp", 12},
};

// Canned responses carry no campaign id: a campaign gets all of them or, with WhatsApp switched
// off, none.
struct SimCanned
{
    qint64 id;
    const char *shortCode;
    const char *content;
};

const SimCanned kCanned[] = {
    {1, "saudacao", "Olá! Aqui é da central de atendimento. Podemos continuar a conversa por aqui?"},
    {2, "protocolo", "Seu atendimento foi registrado. Guarde o número de protocolo que enviaremos a seguir."},
    {3, "retorno", "Conforme combinado, retornaremos o contato no horário agendado."},
};

// Macros are tied to no campaign either. /whatsapp/send checks "macro_id" against this table, so
// an id has to be listed here before it can be sent.
struct SimMacro
{
    qint64 id;
    const char *name;
};

const SimMacro kMacros[] = {{1, "Encerrar conversa"}, {2, "Enviar pesquisa de satisfação"}};

// The campaign of the "campaign_id" query; none without it. Unknown: 404.
const SimCampaign *queriedCampaign(const CallCenter &center, const RestRequest &r)
{
    // The null result means "no filter" to the callers, not a failure. A value that is no integer,
    // such as "abc", throws a 400 instead of passing for no filter.
    if (!r.query.contains(QStringLiteral("campaign_id"))) return nullptr;
    const QString text = r.query.value(QStringLiteral("campaign_id"));
    const auto id = parseInteger(text);
    if (!id) throw SimError(400, QStringLiteral("Campanha invalida: %1").arg(text));
    const SimCampaign *campaign = center.campaign(*id);
    if (!campaign) throw SimError(404, QStringLiteral("Campanha %1 nao encontrada.").arg(*id));
    return campaign;
}

// Without a campaign every inbox is offered. With one, its WhatsApp switch comes first, so even an
// inbox with campaignId 0 is withheld when the switch is off. For campaign 12 with the switch on,
// inboxes 3 and 4 pass, and 1 and 2 fail because they belong to 11.
bool offered(const SimInbox &inbox, const SimCampaign *campaign)
{
    if (!campaign) return true;
    return campaign->waEnabled && (inbox.campaignId == 0 || inbox.campaignId == campaign->id);
}

Json inboxesFor(const SimCampaign *campaign)
{
    Json list = Json::array();
    // Channels are not filtered: campaign 11, when enabled, gets the e-mail inbox 2 along with
    // inbox 1, and the caller has to tell them apart by "channel".
    for (const SimInbox &inbox : kInboxes)
        if (offered(inbox, campaign))
            list.push_back({{"id", inbox.id}, {"name", inbox.name}, {"channel", inbox.channel}});
    return list;
}

// Reads an id that must be there: an absent member throws a 400 with the caller's text, and one
// that is no integer throws a 400 that quotes the value. Parsing goes through text, so an id sent
// as a string is read like one sent as a number.
qint64 requiredId(const Json &body, const char *key, const QString &missing)
{
    const Json *member = jsonPresent(body, key);
    if (!member) throw SimError(400, missing);
    const auto id = parseInteger(jsonText(*member));
    if (!id)
        throw SimError(
            400, QStringLiteral("Valor invalido em %1: %2").arg(QString::fromLatin1(key), jsonText(*member)));
    return *id;
}

} // namespace

void addWhatsappRoutes(RestRouter &router, CallCenter &center)
{
    router.add("GET", "/whatsapp/inboxes", [&center](const RestRequest &r) {
        return RestAnswer::data({{"inboxes", inboxesFor(queriedCampaign(center, r))}});
    });

    router.add("GET", "/whatsapp/canned", [&center](const RestRequest &r) {
        const SimCampaign *campaign = queriedCampaign(center, r);
        Json list = Json::array();
        // A campaign with WhatsApp switched off gets an empty list in a normal answer, not an
        // error; sending for it is what gets refused.
        if (!campaign || campaign->waEnabled)
            for (const SimCanned &canned : kCanned)
                list.push_back(
                    {{"id", canned.id}, {"short_code", canned.shortCode}, {"content", canned.content}});
        return RestAnswer::data({{"canned", list}});
    });

    router.add("GET", "/whatsapp/macros", [&center](const RestRequest &r) {
        const SimCampaign *campaign = queriedCampaign(center, r);
        Json list = Json::array();
        if (!campaign || campaign->waEnabled)
            for (const SimMacro &macro : kMacros)
                list.push_back({{"id", macro.id}, {"name", macro.name}});
        return RestAnswer::data({{"macros", list}});
    });

    router.add("POST", "/whatsapp/send", [&center](const RestRequest &r) {
        const Json body = r.jsonBody();
        const QString phone = memberText(body, "phone");
        if (phone.isEmpty()) return RestAnswer::error(400, QStringLiteral("Informe o telefone (phone)."));
        // The checks run in a fixed order and the first failure is the answer. Nothing is stored
        // until all of them have passed.
        const qint64 inboxId = requiredId(body, "inbox_id", QStringLiteral("Informe o inbox (inbox_id)."));
        const SimCampaign *campaign = nullptr;
        if (jsonPresent(body, "campaign_id")) {
            // The empty text for a missing member is not used, as jsonPresent has just found it;
            // only a value that is no integer can throw here.
            const qint64 id = requiredId(body, "campaign_id", {});
            campaign = center.campaign(id);
            if (!campaign)
                return RestAnswer::error(404, QStringLiteral("Campanha %1 nao encontrada.").arg(id));
            // Tested before the inbox, because offered() also fails for a disabled campaign and
            // the answer would then blame the inbox with a 400.
            if (!campaign->waEnabled)
                return RestAnswer::error(403, QStringLiteral("WhatsApp desativado na campanha %1.").arg(id));
        }
        const auto inbox = std::find_if(std::begin(kInboxes), std::end(kInboxes),
                                        [inboxId](const SimInbox &i) { return i.id == inboxId; });
        if (inbox == std::end(kInboxes))
            return RestAnswer::error(404, QStringLiteral("Inbox %1 nao encontrado.").arg(inboxId));
        // campaign is not null inside this branch, since offered() returns true without one.
        // Example: inbox 4 belongs to campaign 12, so sending it with campaign 11 ends here.
        if (!offered(*inbox, campaign))
            return RestAnswer::error(
                400, QStringLiteral("Inbox %1 nao pertence a campanha %2.").arg(inboxId).arg(campaign->id));
        const Json *macro = jsonPresent(body, "macro_id");
        if (macro) {
            const qint64 macroId = requiredId(body, "macro_id", {});
            if (std::none_of(std::begin(kMacros), std::end(kMacros),
                             [macroId](const SimMacro &m) { return m.id == macroId; }))
                return RestAnswer::error(404, QStringLiteral("Macro %1 nao encontrado.").arg(macroId));
        }
        // A macro can replace the message. A message of spaces alone counts as missing, because
        // memberText trims it.
        if (memberText(body, "message").isEmpty() && !macro)
            return RestAnswer::error(
                400, QStringLiteral("Escreva a mensagem (message) ou informe o macro (macro_id)."));

        // The whole body is kept, including members not checked above. A "link" sent by the client
        // is overwritten, and it is built from the trimmed phone while the stored "phone" stays as
        // sent.
        Json sent = body;
        sent["link"] = "https://wa.me/" + text(phone);
        // The answer is read from the stored record, because the id comes from there. Both keys
        // must exist in it: operator[] on a const Json does not add a missing one.
        const Json stored = center.collections()[QStringLiteral("whatsapp_messages")].create(sent);
        return RestAnswer::data({{"id", stored["id"]}, {"link", stored["link"]}});
    });
}
