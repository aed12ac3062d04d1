// The console's disposition form: the call's fields filled with the last saved values, the
// required-field check, saving, the form still pending from an earlier call, and drafts of
// unsaved values that survive a restart.
#pragma once

#include "action_runner.h"
#include "app_config.h"
#include "form_drafts.h"
#include "form_field_model.h"
#include "load_tracker.h"
#include "models.h"
#include "norvi_api.h"
#include "screen_part.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QTimer>
#include <optional>

class DispositionForm : public ScreenPart
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the console")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(FormFieldModel *fields READ fields CONSTANT)

public:
    static constexpr int kDraftDelayMs = 400;

    // Works for `agent` through `api`, keeping defaults and drafts in `config`, for the screen
    // `parent` belongs to (nothing is changed once it left).
    DispositionForm(AppConfig &config, NorviApi &api, QString agent, QObject *parent);

    // A call the console can show a form for: campaign id, call id and a form id.
    static bool hasFormIds(const CurrentCall &call);

    // The values last saved, which fill a new form.
    QCoro::Task<> loadDefaults();
    // Shows the form of `call` (its first form id), replacing any other.
    QCoro::Task<> loadFor(CurrentCall call);
    // Loads the form of `call` unless it is already the one shown or `call` has none.
    QCoro::Task<> follow(CurrentCall call);
    // Shows the backend's pending form, if any; with `feedback`, says what it found.
    QCoro::Task<> checkPending(bool feedback = false);

    Q_INVOKABLE void setValue(const QString &fieldId, const QString &value);
    // "Salvar tabulacao": nothing while a save runs.
    Q_INVOKABLE void save();
    Q_INVOKABLE void recoverPending();
    // Writes the draft now if keystrokes are waiting for it (the console is going away).
    void flushDraft();

    bool shown() const { return m_call.has_value(); }
    bool loading() const { return shown() && m_formReads.isLoading(); }
    bool saving() const { return m_saves.isBusy(); }
    bool canSave() const { return shown() && !loading() && !saving(); }
    FormFieldModel *fields() { return &m_fields; }
    const std::optional<CurrentCall> &call() const { return m_call; }
    const QList<FormField> &fieldList() const { return m_fields.fields(); }
    const QMap<qint64, QString> &values() const { return m_fields.values(); }
    const QMap<qint64, QString> &defaults() const { return m_defaults; }

signals:
    void changed(); // shown, loading, saving

private:
    QCoro::Task<> saveForm();
    QCoro::Task<> storeDraft();
    QCoro::Task<> restoreDraft(qint64 callId);

    AppConfig &m_config;
    NorviApi &m_api;
    const QString m_agent;
    FormDrafts m_drafts;
    FormFieldModel m_fields;
    QTimer m_draftTimer;
    LoadTracker m_pendingReads{QStringLiteral("Falha ao buscar tabulacao: "), this};
    // The form of the call shown: the newest load wins; a save or a newer call drops older ones.
    LoadTracker m_formReads{QStringLiteral("Falha ao carregar o formulario: "), this};
    ActionRunner m_saves;

    std::optional<CurrentCall> m_call;
    QMap<qint64, QString> m_defaults;
};
