/*
 * Turns the report's JSON into texts and bar lengths, then into variant maps for the screen.
 * Missing sections and values become defaults, so a partial report still gives all six cards.
 * Breaks and statuses collect a magnitude beside each line and scale the bars once the section is
 * complete; disposition options take their bar from the percentage of the total instead.
 */
#include "report_view.h"

#include <algorithm>
#include <cmath>

namespace {

// A member that counts only when it is an object; an empty object otherwise.
const Json &section(const Json &report, const char *key)
{
    // Static because a reference to it is returned and must outlive the call.
    static const Json empty = Json::object();
    const Json *member = jsonMember(report, key);
    return member && member->is_object() ? *member : empty;
}

QString textOr(const Json &object, const char *key, const QString &fallback)
{
    const Json *value = jsonPresent(object, key);
    return value ? jsonText(*value) : fallback;
}

// The objects of a list member; nothing when it is missing or not a list.
QList<const Json *> entries(const Json &object, const char *key)
{
    // The pointers lead into the caller's JSON, so they hold only while that report is alive and
    // unchanged.
    QList<const Json *> list;
    const Json *member = jsonMember(object, key);
    if (!member || !member->is_array()) return list;
    for (const Json &entry : *member)
        if (entry.is_object()) list.append(&entry);
    return list;
}

// Drops the fraction towards zero: 3.9 gives 3 and -3.9 gives -3. Numbers sent as text count as
// absent.
std::optional<qint64> truncatedNumber(const Json *value)
{
    if (!value || !value->is_number()) return std::nullopt;
    const double number = value->get<double>();
    if (!std::isfinite(number)) return std::nullopt;
    // Beyond what a count or a duration can be, and beyond what an integer holds: kept in range.
    constexpr double kLargest = 1e18;
    // Clamped before the cast, since converting a double outside the integer's range is undefined.
    return qint64(std::trunc(std::clamp(number, -kLargest, kLargest)));
}

// Bars against the largest magnitude of the section.
void share(QList<ReportLine> &lines, const QList<double> &magnitudes)
{
    // Starting from zero means a section with only zero or negative magnitudes gets no bars and no
    // division by zero. Magnitudes 5 and 10 give shares 0.5 and 1.
    double largest = 0;
    for (double m : magnitudes)
        largest = std::max(largest, m);
    // Lines and magnitudes are matched by index, so callers append to both in the same step.
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i].share =
            largest > 0 ? std::clamp(magnitudes.value(i) / largest, 0.0, 1.0) : 0; // no negative bar
}

QVariantList lineList(const QList<ReportLine> &lines)
{
    QVariantList list;
    for (const ReportLine &line : lines)
        list.append(QVariantMap{{QStringLiteral("title"), line.title},
                                {QStringLiteral("value"), line.value},
                                {QStringLiteral("share"), line.share}});
    return list;
}

} // namespace

std::optional<qint64> hmsSeconds(const QString &text)
{
    const QStringList parts = text.split(u':');
    if (parts.size() != 3) return std::nullopt;
    qint64 seconds = 0;
    for (const QString &part : parts) {
        const std::optional<qint64> n = parseInteger(part);
        if (!n || *n < 0) return std::nullopt;
        // Each part moves the earlier ones up by sixty: "1:02:03" goes 1, 62, 3723. Minutes and
        // seconds above 59 aren't refused, so "0:90:00" gives 5400.
        seconds = seconds * 60 + *n;
    }
    return seconds;
}

int ReportView::percentage(const Json *count, const Json *total)
{
    const qint64 base = truncatedNumber(total).value_or(0);
    // A missing, non-numeric, zero or negative total ends here, before the division.
    if (base < 1) return 0;
    const qint64 part = truncatedNumber(count).value_or(0);
    // Worked in double because a count near the 1e18 limit times 100 would overflow qint64. 1 of 8
    // is 12.5, which rounds to 13.
    const double percent = double(part) * 100.0 / double(base);
    // The clamp keeps the rounded value within int when the count dwarfs the total.
    return int(std::lround(std::clamp(percent, -1e6, 1e6)));
}

ReportView ReportView::fromJson(const Json &report)
{
    ReportView view;
    if (const Json *agent = jsonPresent(report, "agent"))
        view.agentLine = QStringLiteral("Agente ") + jsonText(*agent);

    const Json &connection = section(report, "connection");
    const Json &available = section(report, "available");
    const Json &breaks = section(report, "breaks");
    const Json &calls = section(report, "calls");
    const Json &tabulations = section(report, "tabulations");
    const QString zeroTime = QStringLiteral("00:00:00");
    const QString zero = QStringLiteral("0");
    view.cards = {{QStringLiteral("Tempo logado"), textOr(connection, "hms", zeroTime)},
                  {QStringLiteral("Disponível"), textOr(available, "hms", zeroTime)},
                  {QStringLiteral("Atendidas"), textOr(calls, "answered", zero)},
                  {QStringLiteral("Total chamadas"), textOr(calls, "total", zero)},
                  {QStringLiteral("Em pausa"), textOr(breaks, "total_hms", zeroTime)},
                  {QStringLiteral("Chamadas/h"), textOr(calls, "per_hour", zero)}};

    const Json *sessions = jsonPresent(connection, "sessions");
    // Compared as JSON values, so 0 and 0.0 both leave the line empty, while a text "0" would
    // still be shown.
    if (sessions && *sessions != Json(0))
        view.sessionsLine = jsonText(*sessions) + QStringLiteral(" sessão(ões)  ·  1ª: ") +
                            textOr(connection, "first", QStringLiteral("-")) +
                            QStringLiteral("  ·  última: ") + textOr(connection, "last", QStringLiteral("-"));

    QList<double> magnitudes;
    for (const Json *entry : entries(breaks, "by_type")) {
        const QString hms = textOr(*entry, "hms", {});
        view.breaks.append(
            {textOr(*entry, "break", {}),
             hms + QStringLiteral("  (") + textOr(*entry, "count", {}) + QStringLiteral("x)")});
        // A duration that can't be read counts as zero: its line stays, without a bar.
        magnitudes.append(double(hmsSeconds(hms).value_or(0)));
    }
    share(view.breaks, magnitudes);

    // Emptied so that the first status lines up with index 0 again, not with the breaks' values.
    magnitudes.clear();
    for (const Json *entry : entries(calls, "by_status")) {
        view.statuses.append({textOr(*entry, "status", {}), textOr(*entry, "count", {})});
        // Only the bar uses the truncated number; the line shows the count as received.
        magnitudes.append(double(truncatedNumber(jsonMember(*entry, "count")).value_or(0)));
    }
    share(view.statuses, magnitudes);

    const Json *total = jsonMember(tabulations, "total");
    view.tabulationsTotal = QStringLiteral("total ") + textOr(tabulations, "total", zero);
    for (const Json *entry : entries(tabulations, "by_option")) {
        const Json *count = jsonMember(*entry, "count");
        const int percent = percentage(count, total);
        // Not passed through share: with 2 of 8 the line reads "2  (25%)" and the bar is 0.25,
        // even if this is the section's largest option.
        view.options.append({textOr(*entry, "option", {}),
                             QString::number(truncatedNumber(count).value_or(0)) + QStringLiteral("  (") +
                                 QString::number(percent) + QStringLiteral("%)"),
                             percent / 100.0});
    }
    return view;
}

QVariantMap ReportView::toVariant() const
{
    QVariantList cardList;
    for (const auto &[label, value] : cards)
        cardList.append(QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}});
    return {{QStringLiteral("agentLine"), agentLine},
            {QStringLiteral("cards"), cardList},
            {QStringLiteral("sessionsLine"), sessionsLine},
            {QStringLiteral("breaks"), lineList(breaks)},
            {QStringLiteral("statuses"), lineList(statuses)},
            {QStringLiteral("tabulationsTotal"), tabulationsTotal},
            {QStringLiteral("options"), lineList(options)}};
}
