// Sends a WhatsApp message to the customer through the backend: the agent picks the inbox to send
// from, checks the phone, writes a message or takes a canned response, may pick a macro, and sends.
// The lists the backend offers for the campaign are kept for the next opening of the same campaign.
#pragma once

#include "action_runner.h"
#include "app_config.h"
#include "load_tracker.h"
#include "models.h"
#include "norvi_api.h"
#include "screen.h"
#include "wa_cache.h"
#include "wa_records.h"

#include <QVariantList>
#include <optional>

class WhatsappScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the console")
    Q_PROPERTY(bool loading READ loading NOTIFY listsChanged)
    Q_PROPERTY(bool disabledHere READ disabledHere NOTIFY listsChanged)
    Q_PROPERTY(QVariantList inboxes READ inboxList NOTIFY listsChanged)
    Q_PROPERTY(QVariantList canned READ cannedList NOTIFY listsChanged)
    Q_PROPERTY(QVariantList macros READ macroList NOTIFY listsChanged)
    Q_PROPERTY(int inboxIndex READ inboxIndex NOTIFY selectionChanged)
    Q_PROPERTY(int macroIndex READ macroIndex NOTIFY selectionChanged)
    Q_PROPERTY(QString staleNote READ staleNote NOTIFY listsChanged)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY phoneChanged)
    Q_PROPERTY(QString message READ message WRITE setMessage NOTIFY messageChanged)
    Q_PROPERTY(ActionRunner *action READ action CONSTANT)

public:
    static inline const QString kStaleNote =
        QStringLiteral("Mostrando a lista salva; não consegui atualizar agora.");

    WhatsappScreen(NorviApi &api, AppConfig &config, std::optional<QString> phone,
                   std::optional<QString> contactName, std::optional<qint64> campaignId);
    QString page() const override { return QStringLiteral("WhatsappPage"); }

    // Loads once, when the stack enters the screen (tests may call it sooner).
    void entered() override { run(load()); }

    // The lists in place of the shown ones; the chosen inbox stays while the new list has it, the
    // chosen macro while the new macros have it.
    void applyData(QList<WaInbox> inboxes, QList<WaCanned> canned, QList<IdName> macros);

    // Nothing on show yet: neither the saved lists nor the backend's.
    bool loading() const { return m_reads.isLoading() && !m_cached; }
    // Loaded, no inbox and no failure: the backend offers no WhatsApp for this campaign.
    bool disabledHere() const { return !loading() && m_inboxes.isEmpty() && m_action.error().isEmpty(); }
    const QList<WaInbox> &inboxes() const { return m_inboxes; }
    const QList<WaCanned> &cannedResponses() const { return m_canned; }
    const QList<IdName> &macros() const { return m_macros; }
    QVariantList inboxList() const;
    // Labelled "/" + short code.
    QVariantList cannedList() const;
    // "(nenhum)" (id 0) first, then the macros.
    QVariantList macroList() const;
    std::optional<qint64> selectedInbox() const { return m_selectedInbox; }
    std::optional<qint64> selectedMacro() const { return m_selectedMacro; }
    int inboxIndex() const;
    int macroIndex() const;
    // Said when a refresh failed and the saved lists stay on show; empty otherwise.
    QString staleNote() const { return m_stale ? kStaleNote : QString(); }
    QString phone() const { return m_phone; }
    void setPhone(const QString &phone);
    QString message() const { return m_message; }
    void setMessage(const QString &message);
    ActionRunner *action() { return &m_action; }
    bool sending() const { return m_action.isBusy(); }

    // By position in the lists the page shows.
    Q_INVOKABLE void selectInbox(int index);
    Q_INVOKABLE void selectMacro(int index);
    // Puts the canned response into the message; a typed message is replaced only once the agent agrees.
    Q_INVOKABLE void chooseCanned(int index);
    // "Enviar WhatsApp"; ignored while a send runs.
    Q_INVOKABLE void send();
    Q_INVOKABLE void close() { leave(); }

signals:
    void listsChanged();
    void selectionChanged();
    void phoneChanged();
    void messageChanged();

private:
    struct Lists
    {
        QList<WaInbox> inboxes;
        QList<WaCanned> canned;
        QList<IdName> macros;
    };
    QCoro::Task<> load();
    // The backend's lists; only the inboxes must come, the others are left empty when they fail.
    QCoro::Task<Lists> fetchLists(std::optional<qint64> campaign);
    QCoro::Task<> useCanned(QString content, QString label);
    QCoro::Task<> sendMessage(qint64 inbox, std::optional<qint64> macro, QString message, QString phone);

    NorviApi &m_api;
    AppConfig &m_config;
    const std::optional<QString> m_contactName;
    const std::optional<qint64> m_campaignId;
    LoadTracker m_reads{QStringLiteral("Falha ao carregar: "), this};
    bool m_cached = false; // the saved lists are on show
    bool m_stale = false;
    QList<WaInbox> m_inboxes;
    QList<WaCanned> m_canned;
    QList<IdName> m_macros;
    std::optional<qint64> m_selectedInbox;
    std::optional<qint64> m_selectedMacro;
    QString m_phone;
    QString m_message;
    ActionRunner m_action{this};
};
