// The agent's latest calls, filtered by phone when asked: extra fields, recordings, transcription
// and putting a number back into its campaign.
#pragma once

#include "action_runner.h"
#include "history_entry.h"
#include "loaded_list.h"
#include "norvi_api.h"
#include "screen.h"

#include <QColor>
#include <QVariant>

class HistoryScreen : public Screen
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the console")
    Q_PROPERTY(LoadedList *list READ list CONSTANT)
    Q_PROPERTY(QString filter READ filter WRITE setFilter NOTIFY filterChanged)

public:
    HistoryScreen(NorviApi &api, QString agent);
    QString page() const override { return QStringLiteral("HistoryPage"); }
    // Reads as the stack puts it on show.
    void entered() override { load(); }

    LoadedList *list() { return &m_list; }
    QString filter() const { return m_filter; }
    void setFilter(const QString &filter);
    const QString &agent() const { return m_agent; }

    // A row of the list as the page draws it.
    static QVariantMap row(const HistoryEntry &entry);
    Q_INVOKABLE QColor statusColor(const QString &status) const { return colorOf(status); }
    // A call's status as its row's colour: green through, red failed, grey otherwise.
    static QColor colorOf(const QString &status);
    static inline const QColor kGreen{0x2E, 0x7D, 0x32};
    static inline const QColor kRed{0xC6, 0x28, 0x28};
    static inline const QColor kGrey{0x75, 0x75, 0x75};

    // Fetches the list for the current filter; the newest request's answer is the one shown.
    Q_INVOKABLE void load();
    Q_INVOKABLE void copy(const QString &label, const QString &text);
    Q_INVOKABLE void showFields(const QString &phone, const QVariantList &lines);
    Q_INVOKABLE void playRecording(qint64 callId, const QString &phone);
    // One of these at a time, each asking or showing what it must (a notice on failure).
    Q_INVOKABLE void transcrever(qint64 callId, const QString &phone);
    Q_INVOKABLE void retornar(qint64 callId, const QString &phone);
    Q_INVOKABLE void close() { leave(); }

    static constexpr const char *kProgressKind = "progress";
    static constexpr const char *kFieldsKind = "fields";

signals:
    void filterChanged();

private:
    QCoro::Task<QVariantList> fetch(QString phone);
    QCoro::Task<> fieldsSheet(QString phone, QList<std::pair<QString, QString>> lines);
    QCoro::Task<> player(qint64 callId, QString phone);
    QCoro::Task<> runTranscrever(qint64 callId, QString phone);
    QCoro::Task<> runRetornar(qint64 callId, QString phone);

    NorviApi &m_api;
    const QString m_agent;
    LoadedList m_list;
    ActionRunner m_actions{this};
    QString m_filter;
};
