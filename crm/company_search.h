// The customer registration's search: companies the CRM matches by CNPJ, e-mail or phone, the
// first of them listed, and the one the agent picks handed on to be looked up.
#pragma once

#include "json_text.h"
#include "load_tracker.h"
#include "norvi_api.h"
#include "rows_model.h"
#include "screen_part.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <optional>

class CompanySearch : public ScreenPart
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of the customer registration")
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString searchLabel READ searchLabel NOTIFY modeChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    Q_PROPERTY(RowsModel *matches READ matchRows CONSTANT)

public:
    static constexpr int kShownMatches = 15;

    // Searches as `agent` on the call `callId` of `campaign`.
    CompanySearch(NorviApi &api, QString agent, std::optional<qint64> callId, std::optional<qint64> campaign,
                  QObject *parent);

    QString mode() const { return m_mode; }
    // "cnpj", "email" or "telefone"; empties the matches.
    void setMode(const QString &mode);
    QString searchLabel() const;
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool searching() const { return m_reads.isReading(); }
    const QList<Json> &matches() const { return m_matches; }
    // The first matches as lines: title and subtitle.
    QVariantList shownMatches() const;
    RowsModel *matchRows() { return &m_matchRows; }
    // The searches, for the page's red line: the newest wins.
    const LoadTracker &reads() const { return m_reads; }

    Q_INVOKABLE void buscar();
    // Closes the list and hands the match's CNPJ on; a match without one is told.
    Q_INVOKABLE void pickMatch(int index);

signals:
    void modeChanged();
    void searchTextChanged();
    void searchingChanged();
    void matchesChanged();
    // The agent picked the company with these CNPJ digits.
    void picked(const QString &cnpj);

private:
    QCoro::Task<> search(QString text);
    void setMatches(QList<Json> matches);

    NorviApi &m_api;
    const QString m_agent;
    const std::optional<qint64> m_callId;
    const std::optional<qint64> m_campaign;
    QString m_mode = QStringLiteral("cnpj");
    QString m_searchText;
    LoadTracker m_reads{QStringLiteral("Falha na busca: "), this};
    QList<Json> m_matches;
    // shownMatches(), as the page draws them.
    RowsModel m_matchRows{{"title", "subtitle"}, this};
};
