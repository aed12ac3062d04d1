// The backend client. The frame (addresses, headers, decoding, failures) lives here once;
// each backend operation is one coroutine, added beside the screens that use it.
#pragma once

#include "api_exception.h"
#include "app_config.h"
#include "break_type.h"
#include "call_info_item.h"
#include "dnc_entry.h"
#include "form_field.h"
#include "guarded_reply.h"
#include "http_answer.h"
#include "json_text.h"
#include "models.h"
#include "recording_feed.h"
#include "wa_records.h"

#include <QCoroTask>
#include <QNetworkAccessManager>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

class NorviApi
{
public:
    using Timeout = std::optional<std::chrono::milliseconds>;
    using Progress = std::function<void(qint64 received, qint64 total)>;

    // The time-out of every request whose operation sets none, and how long a download may go
    // without receiving anything.
    static constexpr std::chrono::milliseconds kDefaultTimeout{30000};
    // The most a backend answer may hold; nothing the console asks for comes near it.
    static constexpr qint64 kMaxAnswerBytes = 16 * 1024 * 1024;

    explicit NorviApi(AppConfig &config);

    AppConfig &config() { return m_config; }

    // Seam for tests, which cannot wait the product's 30 s.
    void setDefaultTimeout(std::chrono::milliseconds timeout) { m_defaultTimeout = timeout; }
    std::chrono::milliseconds defaultTimeout() const { return m_defaultTimeout; }

    // apiBase followed directly by the path, which starts with "/" and may carry a query.
    QUrl uri(const QString &path) const;

    // Status, content type and body; throws NetworkError on network failure or time-out (the
    // operation's own, else the default), an answer over kMaxAnswerBytes or a redirect of the key
    // to another origin, UntrustedCertificate for a server that is not trusted.
    QCoro::Task<HttpAnswer> send(QByteArray method, QString path, std::optional<Json> body = std::nullopt,
                                 bool withHeaders = true, Timeout timeout = std::nullopt);

    // Frame requests: sent with the three headers, judged by `decode`.
    QCoro::Task<Json> get(QString path, Timeout timeout = std::nullopt);
    QCoro::Task<Json> post(QString path, Json body, Timeout timeout = std::nullopt);
    QCoro::Task<Json> put(QString path, Json body, Timeout timeout = std::nullopt);
    QCoro::Task<Json> del(QString path, Timeout timeout = std::nullopt);

    // A streamed GET of any address into `sink`, without the key; the status and content type come
    // back, the body goes to the sink. Fails when nothing arrives for the default time-out, when
    // `timeout` passes in all, and when the body passes `maxBytes` (-1: no limit).
    // `progress` gets the bytes written and the total, -1 when the answer gives none that counts them.
    QCoro::Task<HttpAnswer> download(QUrl url, QIODevice *sink, Progress progress = {},
                                     Timeout timeout = std::nullopt, qint64 maxBytes = -1);

    // A GET of the backend's `path` with the key, from byte `from` on (a range request when above
    // 0), whose body the caller reads as it arrives. Redirects stay within the backend's origin.
    std::unique_ptr<GuardedReply> openStream(const QString &path, qint64 from);

    // The decoded object of a successful answer; ApiException otherwise (DecodeError when nested too deep).
    static Json decode(const HttpAnswer &answer);
    // The body as text by the charset of its Content-Type; `ok` is false when it does not decode.
    static QString bodyText(const HttpAnswer &answer, bool *ok);

    // Unwrapping of object and list answers.
    static Json objectPayload(const Json &decoded);
    static Json listPayload(Json &&decoded, const char *member = nullptr);

    // ---- Sign-in operations (norvi_api_signin.cpp) ----
    // GET /health without the frame headers: true for status 200 only; the body is not read.
    QCoro::Task<bool> ping();
    // GET /extensions with the key: false for status 401 only.
    QCoro::Task<bool> validateApiKey();
    QCoro::Task<AuthResult> authLogin(QString username, QString password);
    QCoro::Task<> agentLogin(QString ramal);
    QCoro::Task<> agentLoginExternal(QString agentNumber, QString external);
    QCoro::Task<> agentLogout(QString ramal);
    // The agent's live status text; "offline" when the answer holds none.
    QCoro::Task<QString> getAgentLiveStatus(QString agentNumber, Timeout timeout = std::nullopt);
    static bool isLoggedInStatus(const QString &status);
    // The PBX's active channels, each a JSON object.
    QCoro::Task<Json> getChannels();
    QCoro::Task<> hangupChannel(QString channelId);
    // Hangs up the extension's channel; false when it has none.
    QCoro::Task<bool> hangupAgentCall(QString ramal);

    // ---- Console operations (norvi_api_console.cpp) ----
    QCoro::Task<CurrentCall> getCurrentCall(QString agent);
    QCoro::Task<QList<FormField>> getFormFields(qint64 formId);
    // `form` left out when empty; `end_call` only when set; `calltype` only for incoming calls.
    QCoro::Task<> saveDisposition(qint64 campaignId, qint64 callId, bool incoming, bool endCall = false,
                                  QMap<qint64, QString> form = {});
    // The pending call, or none.
    QCoro::Task<std::optional<CurrentCall>> getPendingTab(QString agent);

    // ---- Console actions (norvi_api_console_actions.cpp) ----
    QCoro::Task<QList<BreakType>> getBreaks();
    QCoro::Task<> pause(QString agent, qint64 breakId);
    QCoro::Task<> unpause(QString agent);
    // `action` "atxfer" when attended, "transfer" otherwise.
    QCoro::Task<> transferCall(QString agent, QString destination, bool attended);
    QCoro::Task<> logoutAgent(QString agent);
    // The report record; the backend's default period (the current day) when no dates are given.
    QCoro::Task<Json> getAgentReport(QString agent, std::optional<QString> from = std::nullopt,
                                     std::optional<QString> to = std::nullopt);

    // ---- Campaigns (norvi_api_campaigns.cpp) ----
    // The agent's campaigns, each object whole, in the order sent.
    QCoro::Task<QList<Json>> getMyCampaignsFull(QString agent);
    QCoro::Task<QList<IdName>> getMyCampaigns(QString agent);
    // One campaign object, whole.
    QCoro::Task<Json> getCampaign(qint64 campaignId);
    // PUT of a partial campaign object; only success or failure.
    QCoro::Task<> updateCampaign(qint64 campaignId, Json body);

    // ---- Call follow-up: callbacks, campaign contacts, call info (norvi_api_call_followup.cpp) ----
    // A callback from `time` to the end of `date` ("yyyy-MM-dd", "HH:mm:00"); `phone` and `name` are
    // sent only when not empty, `callId` only when given.
    QCoro::Task<> scheduleCall(QString agent, std::optional<qint64> callId, QString date, QString time,
                               bool sameAgent, std::optional<QString> phone, QString name);
    // One contact; `fields` {"nome": name} only when the name is not empty.
    QCoro::Task<> addCampaignContact(qint64 campaignId, QString name, QString phone);
    QCoro::Task<QList<CallInfoItem>> getCallInfo(qint64 callId);
    QCoro::Task<> addCallInfo(qint64 callId, QString campo, QString valor);
    QCoro::Task<> removeCallInfo(qint64 id);

    // ---- Call history (norvi_api_history.cpp) ----
    static constexpr std::chrono::milliseconds kTranscribeTimeout{180000};
    // The agent's latest 100 calls, each object whole; `phone` filters when not empty.
    QCoro::Task<QList<Json>> getAgentHistory(QString agent, QString phone = {});
    // The transcription record (its "text"); `agent` sent only when not empty.
    QCoro::Task<Json> transcribeCall(qint64 callId, QString agent);
    // Puts the number back into its campaign for the same agent; the answer's record.
    QCoro::Task<Json> requeueCall(qint64 callId, QString agent);
    // The recording's path under the backend, with the key in its query as well as in the header:
    // it holds the key, so it is never shown or logged, and only the guarded client sends it.
    QString recordingPath(qint64 callId, const QString &agent) const;
    // Where the player reads the recording from, through this client (nothing once it is gone).
    RecordingSource recording(qint64 callId, const QString &agent);

    // ---- Follow-up, history and report operations (norvi_api_followup.cpp) ----

    // ---- Administration: do-not-call list, extension DID (norvi_api_admin.cpp) ----
    // Every entry, blocked or not, in the order sent.
    QCoro::Task<QList<DncEntry>> getDnc();
    // `call_id` only when given.
    QCoro::Task<> blockDnc(QString number, std::optional<qint64> callId);
    QCoro::Task<> removeDnc(qint64 id);
    // The extension's setting object ("data" when present and not null, else the whole answer).
    QCoro::Task<Json> getRamalDid(QString extension);
    QCoro::Task<> setRamalDid(QString extension, QString did);
    QCoro::Task<> clearRamalDid(QString extension);

    // ---- WhatsApp sender (norvi_api_whatsapp.cpp) ----
    // "?campaign_id=<id>" for a campaign id of 1 or more, else empty: the lists of every campaign.
    static QString waQ(std::optional<qint64> campaign);
    QCoro::Task<QList<WaInbox>> getWaInboxes(std::optional<qint64> campaign);
    QCoro::Task<QList<WaCanned>> getWaCanned(std::optional<qint64> campaign);
    QCoro::Task<QList<IdName>> getWaMacros(std::optional<qint64> campaign);
    // `name` only when present and not empty, `macro_id` and `campaign_id` only when above 0.
    // The answer's "link" (or its data's), which the backend may give for the conversation.
    QCoro::Task<std::optional<QString>> sendWhatsapp(std::optional<qint64> campaign, qint64 inboxId,
                                                     std::optional<qint64> macroId, QString message,
                                                     std::optional<QString> name, QString phone);

    // ---- CRM: company lookup, client registration, e-mail templates (norvi_api_crm.cpp) ----
    // Every CRM operation, request and answer, must end within this.
    static constexpr std::chrono::milliseconds kCrmTimeout{60000};
    // Seam for tests, which cannot wait a minute.
    void setCrmTimeout(std::chrono::milliseconds timeout) { m_crmTimeout = timeout; }
    // `callId` and `campaign` are sent only when given. The matches, each a JSON object.
    QCoro::Task<QList<Json>> crmConsulta(QString agent, QString tipo, QString q, std::optional<qint64> callId,
                                         std::optional<qint64> campaign);
    // The result object (its "detalhe" is the registry record).
    QCoro::Task<Json> crmCnpjDetalhe(QString agent, QString cnpj, std::optional<qint64> campaign);
    // The result object ("exists", "clientid", "nome", "admin").
    QCoro::Task<Json> crmEmailCheck(QString agent, QString email, std::optional<qint64> campaign);
    // POST; `email` and `phone` only when not empty. The result object.
    QCoro::Task<Json> crmCadastrar(QString agent, QString cnpj, std::optional<qint64> callId,
                                   std::optional<qint64> campaign, std::optional<QString> email,
                                   std::optional<QString> phone);
    // The template names, in the order sent.
    QCoro::Task<QStringList> crmTemplates(QString agent, std::optional<qint64> campaign);
    // POST. The result object ("ok", "error").
    QCoro::Task<Json> crmSendEmail(QString agent, qint64 clientId, QString templateName,
                                   std::optional<qint64> campaign);

private:
    // A request for `url` with the key and the JSON headers.
    QNetworkRequest keyedRequest(const QUrl &url) const;
    QCoro::Task<Json> frame(QByteArray method, QString path, std::optional<Json> body, Timeout timeout);
    // The one CRM request: action, agent, campaign (when given), then `params` in order; a GET query
    // or, with `post`, a JSON body. The result object ("data" when present, else the answer).
    QCoro::Task<Json> crm(QString action, QString agent, std::optional<qint64> campaign, Json params,
                          bool post = false);

    AppConfig &m_config;
    QNetworkAccessManager m_http;
    // Lets what outlives this client (a recording's reader) find that it is gone.
    std::shared_ptr<NorviApi *> m_self = std::make_shared<NorviApi *>(this);
    std::chrono::milliseconds m_defaultTimeout = kDefaultTimeout;
    std::chrono::milliseconds m_crmTimeout = kCrmTimeout;
};
