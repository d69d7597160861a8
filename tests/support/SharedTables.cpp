#include "SharedTables.h"

#include "runtime/store/Database.h"
#include "runtime/suite/CashDesk.h"

#include <QSqlQuery>

using namespace desk::store;

namespace desk::test {

int countRows(const QString &table, int number)
{
    QSqlQuery q(Database::of(Schema::aliasOf(table)).connection());
    q.exec(number < 0 ? QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)
                      : QStringLiteral("SELECT COUNT(*) FROM %1 WHERE NumeroRegistrazione = %2")
                            .arg(table)
                            .arg(number));
    q.next();
    return q.value(0).toInt();
}

QVariant firstValue(const QString &table, const QString &field, int number, const QString &where)
{
    QSqlQuery q(Database::of(Schema::aliasOf(table)).connection());
    q.exec(QStringLiteral("SELECT %1 FROM %2 WHERE NumeroRegistrazione = %3 %4 ORDER BY RecId")
               .arg(field, table)
               .arg(number)
               .arg(where.isEmpty() ? QString() : QStringLiteral("AND ") + where));
    return q.next() ? q.value(0) : QVariant();
}

int deskOneCounter()
{
    QSqlQuery q(Database::of(FondoDat).connection());
    q.exec(QStringLiteral("SELECT NumRegCassa1 FROM IntestazioneAgenzia"));
    q.next();
    return q.value(0).toInt();
}

namespace {

void setWorkingDate(int desk, const QDate &day)
{
    Transaction moving(FondoDat);
    suite::setWorkingDate(desk, day);
    moving.commit();
}

} // namespace

WorkingDayAs::WorkingDayAs(int desk, const QDate &day)
    : m_desk(desk), m_kept(suite::workingDate(desk))
{
    setWorkingDate(desk, day);
}

WorkingDayAs::~WorkingDayAs()
{
    setWorkingDate(m_desk, m_kept);
}

} // namespace desk::test
