/*
 * Sends the typed text to the CRM under the chosen mode and keeps the whole answer in m_matches,
 * of which the first kShownMatches are drawn. The list changes through setMatches, whose
 * matchesChanged refills the row model, so a row on the page and its match share one index. A
 * search and a pick both empty the list, and a pick then emits the CNPJ digits.
 */
#include "company_search.h"

#include "crm_match.h"

#include <algorithm>

namespace {

const QString kModes[] = {QStringLiteral("cnpj"), QStringLiteral("email"), QStringLiteral("telefone")};

} // namespace

CompanySearch::CompanySearch(NorviApi &api, QString agent, std::optional<qint64> callId,
                             std::optional<qint64> campaign, QObject *parent)
    : ScreenPart(parent), m_api(api), m_agent(std::move(agent)), m_callId(callId), m_campaign(campaign)
{
    connect(&m_reads, &LoadTracker::stateChanged, this, &CompanySearch::searchingChanged);
    connect(this, &CompanySearch::matchesChanged, this, [this] { m_matchRows.setRows(shownMatches()); });
}

void CompanySearch::setMode(const QString &mode)
{
    // An unknown mode changes nothing, while setting the current mode again still empties the
    // matches.
    if (std::find(std::begin(kModes), std::end(kModes), mode) == std::end(kModes)) return;
    if (mode != m_mode) {
        m_mode = mode;
        emit modeChanged();
    }
    setMatches({});
}

QString CompanySearch::searchLabel() const
{
    if (m_mode == QLatin1String("email")) return QStringLiteral("Buscar por email");
    if (m_mode == QLatin1String("telefone")) return QStringLiteral("Buscar por telefone");
    return QStringLiteral("Buscar por CNPJ");
}

void CompanySearch::setSearchText(const QString &text)
{
    if (text == m_searchText) return;
    m_searchText = text;
    emit searchTextChanged();
}

QVariantList CompanySearch::shownMatches() const
{
    QVariantList lines;
    // mid stops at the end of a shorter list: 20 matches give 15 lines, 4 give 4.
    for (const Json &match : m_matches.mid(0, kShownMatches)) {
        const CrmMatch line = CrmMatch::fromJson(match);
        lines.append(
            QVariantMap{{QStringLiteral("title"), line.title}, {QStringLiteral("subtitle"), line.subtitle}});
    }
    return lines;
}

void CompanySearch::buscar()
{
    if (!onScreen()) return;
    const QString text = m_searchText.trimmed();
    if (text.isEmpty()) {
        toast(QStringLiteral("Digite algo para buscar."));
        return;
    }
    run(search(text));
}

QCoro::Task<> CompanySearch::search(QString text)
{
    // Emptied first, so a failed search leaves no earlier match to pick.
    setMatches({});
    const bool found = co_await m_reads.load(
        [this, &text] { return m_api.crmConsulta(m_agent, m_mode, text, m_callId, m_campaign); },
        [this](QList<Json> matches) { setMatches(std::move(matches)); });
    // Never found once the screen left.
    if (found && m_matches.isEmpty()) toast(QStringLiteral("Nenhuma empresa encontrada."));
}

void CompanySearch::pickMatch(int index)
{
    // Bounded by the rows drawn, not by the answer: of 40 matches the last index accepted is 14,
    // of 3 it is 2.
    if (!onScreen() || index < 0 || index >= std::min<qsizetype>(m_matches.size(), kShownMatches)) return;
    const QString digits = CrmMatch::fromJson(m_matches.at(index)).cnpjDigits;
    if (digits.isEmpty()) {
        toast(QStringLiteral("Empresa sem CNPJ."));
        return;
    }
    setMatches({});
    emit picked(digits);
}

void CompanySearch::setMatches(QList<Json> matches)
{
    // Clearing an empty list is silent; any other call emits, even when the new list equals the
    // old.
    if (matches.isEmpty() && m_matches.isEmpty()) return;
    m_matches = std::move(matches);
    emit matchesChanged();
}
