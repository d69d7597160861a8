#include "JournalModel.h"

#include "runtime/store/Formats.h"

namespace desk::journaldesk {

JournalModel::JournalModel(int pageRows, QObject *parent)
    : QAbstractTableModel(parent), m_pageRows(pageRows)
{
}

void JournalModel::setFilter(const JournalFilter &filter)
{
    beginResetModel();
    m_filter = filter;
    m_lines.clear();
    m_complete = false;
    m_lines = nextPage();
    endResetModel();
}

void JournalModel::reload()
{
    const qsizetype shown = m_lines.size();
    beginResetModel();
    m_lines.clear();
    m_complete = false;
    while (!m_complete && m_lines.size() < shown)
        m_lines.append(nextPage());
    endResetModel();
}

QList<JournalLine> JournalModel::nextPage()
{
    const std::optional<JournalLine> after =
        m_lines.isEmpty() ? std::nullopt : std::optional<JournalLine>(m_lines.last());
    QList<JournalLine> page = readJournalPage(m_filter, after, m_pageRows);
    m_complete = page.size() < m_pageRows;
    return page;
}

QString JournalModel::markOf(const JournalLine &line)
{
    if (line.reversing)
        return QStringLiteral("STORNO");
    return line.reversed ? QStringLiteral("S") : QString();
}

int JournalModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_lines.size());
}

int JournalModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant JournalModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    const JournalLine &l = m_lines.at(index.row());
    if (role == Qt::TextAlignmentRole)
        return index.column() == Total || index.column() == Number
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Number:
        return store::formatNumber(l.number, QStringLiteral("00000"));
    case Date:
        return store::formatShortDate(l.date);
    case Time:
        return l.time.toString(QStringLiteral("HH:mm"));
    case Reason:
        return l.reason;
    case Description:
        return l.description;
    case Agent:
        return l.agent;
    case Total:
        return store::formatNumber(l.total, QStringLiteral("#,##0.00"));
    case Mark:
        return markOf(l);
    }
    return {};
}

QVariant JournalModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char *const titles[ColumnCount] = {"Numero",      "Data",   "Ora",    "Causale",
                                                    "Descrizione", "Agente", "Totale", "Storno"};
    return QString::fromUtf8(titles[section]);
}

bool JournalModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_complete;
}

void JournalModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid() || m_complete)
        return;
    const QList<JournalLine> page = nextPage();
    if (page.isEmpty())
        return;
    beginInsertRows(QModelIndex(), int(m_lines.size()), int(m_lines.size() + page.size() - 1));
    m_lines.append(page);
    endInsertRows();
}

} // namespace desk::journaldesk
