// The console's call panel: the customer's rows, copying, and the customer details screen.
#include "customer_details_screen.h"
#include "home_screen.h"
#include "screen_stack.h"

namespace {

QVariantMap row(const QString &label, const QString &value)
{
    return {{QStringLiteral("label"), label}, {QStringLiteral("value"), value}};
}

} // namespace

// Fields holding only "Nome" do not count, since callRows() can show that name itself. A non-empty
// caller id or campaign is enough alone.
bool HomeScreen::hasComplementary(const CurrentCall &call)
{
    for (auto it = call.fields.begin(); it != call.fields.end(); ++it)
        if (it.key() != "Nome") return true;
    if (call.callerId && !call.callerId->isEmpty()) return true;
    return call.campaign && !call.campaign->isEmpty();
}

QVariantList HomeScreen::callRows() const
{
    QVariantList rows;
    if (!m_call) return rows;
    std::optional<QString> name = m_call->contactName;
    // The "Nome" field stands in only when the call has no contactName at all.
    if (!name)
        if (const Json *field = jsonPresent(m_call->fields, "Nome")) name = jsonText(*field);
    if (name && !name->isEmpty()) rows.append(row(QStringLiteral("Nome"), *name));
    if (m_call->phone && !m_call->phone->isEmpty())
        rows.append(row(QStringLiteral("Telefone"), *m_call->phone));
    return rows;
}

QString HomeScreen::detailsLabel() const
{
    if (!m_call || !hasComplementary(*m_call)) return {};
    QString label = QStringLiteral("Ver dados do cliente");
    // Counts every field, "Nome" included: Nome and CPF give "(2)". A call with just a campaign
    // gets no number.
    if (!m_call->fields.empty()) label += QStringLiteral(" (%1)").arg(m_call->fields.size());
    return label;
}

// Reads out the same rows the panel shows: Maria with 1133334444 gives "Nova chamada, Maria,
// 1133334444".
QString HomeScreen::callAnnouncement() const
{
    if (!m_call) return {};
    QString text = QStringLiteral("Nova chamada");
    for (const QVariant &entry : callRows())
        text += QStringLiteral(", ") + entry.toMap().value("value").toString();
    return text;
}

void HomeScreen::copy(const QString &label, const QString &value)
{
    desktop().copyText(value);
    toast(label + QStringLiteral(" copiado"));
}

void HomeScreen::openCustomerDetails()
{
    if (m_call) run(openDetails());
}

QCoro::Task<> HomeScreen::openDetails()
{
    const auto alive = this->alive();
    // The call is read before the first wait, so the check in openCustomerDetails() still holds
    // here.
    co_await stack().push(new CustomerDetailsScreen(*m_call, m_config));
    if (!alive) co_return;
    // The scale may have changed in the configuration while the details were open, so it is read
    // again.
    m_textScale = m_config.dashScale();
    emit textScaleChanged();
}
