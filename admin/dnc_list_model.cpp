/*
 * Packs the blocked entries into one string plus small records and exposes those that pass the
 * filter. New entries reset the view, while a changed filter computes the new row list and turns
 * the difference into removals and insertions. A view row is a position in m_shown, whose value is
 * a position in m_blocked, so lookups go through both. Comparing two row lists needs them
 * ascending, which the scans keep.
 */
#include "dnc_list_model.h"

#include "phone_number.h"

namespace {

// Past this many separate runs of rows, one reset costs the view less than the changes.
constexpr int kMaxRuns = 64;

// ASCII digits only; an empty text counts as only digits.
bool onlyDigits(const QString &text)
{
    for (const QChar c : text)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// Runs of consecutive positions in `rows` whose entries are missing from `other` (both ascending).
QList<std::pair<int, int>> missingRuns(const QVector<int> &rows, const QVector<int> &other)
{
    // The pairs are positions in `rows`, not its values, with both ends included. With rows {2, 5,
    // 6, 9} and other {5} the result is (0,0) and (2,3).
    QList<std::pair<int, int>> runs;
    qsizetype j = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        while (j < other.size() && other[j] < rows[i])
            ++j;
        if (j < other.size() && other[j] == rows[i]) continue;
        if (!runs.isEmpty() && runs.last().second == int(i) - 1)
            runs.last().second = int(i);
        else
            runs.append({int(i), int(i)});
    }
    return runs;
}

} // namespace

void DncListModel::setEntries(QList<DncEntry> entries)
{
    beginResetModel();
    // The first pass measures, so both buffers are reserved once. The number counts twice because
    // its digits may be stored separately.
    qsizetype size = 0;
    qsizetype count = 0;
    for (const DncEntry &entry : entries) {
        if (!entry.blocked()) continue;
        size += entry.callerId.size() * 2 + entry.dateIncome.size();
        ++count;
    }
    m_text.clear();
    m_text.reserve(size);
    m_blocked.clear();
    m_blocked.reserve(count);
    // Hands out offsets rather than pointers, so they stay valid when m_text grows.
    const auto add = [this](QStringView part) {
        const Span span{int(m_text.size()), int(part.size())};
        m_text.append(part);
        return span;
    };
    for (const DncEntry &entry : entries) {
        if (!entry.blocked()) continue;
        Blocked row;
        row.id = entry.id;
        row.number = add(entry.callerId);
        row.date = add(entry.dateIncome);
        row.digits = onlyDigits(entry.callerId) ? row.number : add(asciiDigits(entry.callerId));
        m_blocked.append(row);
    }
    // A full scan, because the old m_shown indexes pointed into the entries just replaced. The
    // current filter stays in force.
    m_shown = shownBy(false);
    endResetModel();
    emit countChanged();
}

DncEntry DncListModel::entryAt(int row) const
{
    const Blocked &entry = m_blocked.at(m_shown.at(row));
    return DncEntry{entry.id, text(entry.number).toString(), text(entry.date).toString(),
                    QStringLiteral("A")};
}

// Text that merely grew can still match more rows: once it becomes a phone number, its digits find
// numbers the punctuated text missed. The narrow scan is therefore skipped unless the old filter
// had digits and the new ones contain them.
void DncListModel::setFilter(const QString &filter)
{
    const QString trimmed = filter.trimmed();
    if (trimmed == m_filter) return;
    // A typed phone number (any punctuation) is looked up by its digits.
    const QString digits = normalizedPhone(trimmed) ? asciiDigits(trimmed) : QString();
    // Typing on narrows what is shown: only the rows shown now need a look.
    const bool narrower =
        trimmed.contains(m_filter) &&
        (digits.isEmpty() || (!m_filterDigits.isEmpty() && digits.contains(m_filterDigits)));
    // Both are set before shownBy(), whose matches() reads them.
    m_filter = trimmed;
    m_filterDigits = digits;
    const int before = rowCount();
    show(shownBy(narrower));
    if (rowCount() != before) emit countChanged();
}

bool DncListModel::matches(int blocked) const
{
    if (m_filter.isEmpty()) return true;
    const Blocked &entry = m_blocked[blocked];
    // Every string contains the empty string, so without the first check a filter without digits
    // would match all rows.
    if (!m_filterDigits.isEmpty() && text(entry.digits).contains(m_filterDigits)) return true;
    return text(entry.number).contains(m_filter, Qt::CaseInsensitive);
}

QVector<int> DncListModel::shownBy(bool narrower) const
{
    QVector<int> shown;
    if (narrower) {
        for (const int row : m_shown)
            if (matches(row)) shown.append(row);
        return shown;
    }
    shown.reserve(m_blocked.size());
    for (int i = 0; i < m_blocked.size(); ++i)
        if (matches(i)) shown.append(i);
    return shown;
}

void DncListModel::show(const QVector<int> &shown)
{
    // Going from {0, 1, 2, 3} to {1, 3, 4} removes positions 2 and 0, leaving {1, 3}, then inserts
    // position 2.
    const QList<std::pair<int, int>> removed = missingRuns(m_shown, shown);
    const QList<std::pair<int, int>> inserted = missingRuns(shown, m_shown);
    if (removed.size() + inserted.size() > kMaxRuns) {
        beginResetModel();
        m_shown = shown;
        endResetModel();
        return;
    }
    // Removed from the end first, so the positions before stay valid; then what is new, from
    // the start, at its place in `shown` (everything before it is in place by then).
    for (auto run = removed.crbegin(); run != removed.crend(); ++run) {
        beginRemoveRows({}, run->first, run->second);
        m_shown.remove(run->first, run->second - run->first + 1);
        endRemoveRows();
    }
    for (const auto &[first, last] : inserted) {
        beginInsertRows({}, first, last);
        // The zeros are placeholders, overwritten before endInsertRows() lets the view read the
        // rows.
        m_shown.insert(first, last - first + 1, 0);
        std::copy(shown.begin() + first, shown.begin() + last + 1, m_shown.begin() + first);
        endInsertRows();
    }
}

int DncListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant DncListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size()) return {};
    const Blocked &entry = m_blocked.at(m_shown.at(index.row()));
    switch (role) {
    case EntryIdRole:
        return entry.id;
    case Qt::DisplayRole:
    case CallerIdRole:
        return text(entry.number).toString();
    case DateIncomeRole:
        return text(entry.date).toString();
    case RemovableRole:
        // An entry without id cannot be named to the backend; DncScreen::remove() ignores it too.
        return entry.id != 0;
    default:
        return {};
    }
}

QHash<int, QByteArray> DncListModel::roleNames() const
{
    return {{EntryIdRole, "entryId"},
            {CallerIdRole, "callerId"},
            {DateIncomeRole, "dateIncome"},
            {RemovableRole, "removable"}};
}
