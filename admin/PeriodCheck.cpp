#include "BooksCheck.h"

#include "closedesk/ClosingSeal.h"
#include "closedesk/RecordedPeriodClosing.h"
#include "posting/RegistrationSeal.h"

namespace desk::admin {

// The registrations' chain holds a link for every closing of a month or year: the closings must
// reach the highest it vouches for. A recorded closing of a month or year is never changed, and
// neither are the registrations of its period, which no desk can reach once its working date has
// passed the period: read from the books again it must cover the same registrations with the same
// totals, the period's and the running ones, and the desk's chain must still lead to the head it
// recorded.
void BooksCheck::checkPeriodClosings(const QList<int> &desks)
{
    section(QStringLiteral("chiusure dei mesi e degli anni: catena dei loro sigilli, "
                           "registrazioni, totali del periodo e progressivi confrontati con i "
                           "libri, testa della catena dei sigilli"));
    for (int desk : desks) {
        const closedesk::ClosingSealCheck seals =
            closedesk::verifyClosingSeals(desk, closedesk::PeriodClosingTables);
        for (const closedesk::ClosingSealFault &fault : seals.faults)
            error(QStringLiteral("cassa %1 chiusura di periodo n. %2: %3")
                      .arg(fault.desk)
                      .arg(fault.number)
                      .arg(fault.what));
        sealedLater(desk, QStringLiteral("chiusure di mesi e anni"), seals.sealedLater);
        const QList<closedesk::RecordedPeriodClosing> closings =
            closedesk::RecordedPeriodClosing::list(desk);
        // The last ones deleted with their seals, which their own chain cannot show.
        const int vouched = m_seals[desk].highestPeriodClosing;
        const int highest = closings.isEmpty() ? 0 : closings.last().number;
        if (highest < vouched)
            error(QStringLiteral("cassa %1: la catena dei sigilli delle registrazioni attesta la "
                                 "chiusura di periodo n. %2, le chiusure dei mesi e degli anni "
                                 "arrivano al n. %3: quelle dopo il n. %3 sono state cancellate "
                                 "con i loro sigilli")
                      .arg(desk)
                      .arg(vouched)
                      .arg(highest));
        for (const closedesk::RecordedPeriodClosing &recorded : closings) {
            const QString which = QStringLiteral("cassa %1 %2 n. %3 (%4): ")
                                      .arg(desk)
                                      .arg(closedesk::PeriodClosing::closingName(recorded.kind))
                                      .arg(recorded.number)
                                      .arg(recorded.periodName());
            const closedesk::PeriodClosing books =
                closedesk::PeriodClosing::read(desk, recorded.kind, recorded.from);
            if (books.period.firstNumber() != recorded.firstRegistration ||
                books.lastRegistration != recorded.lastRegistration ||
                books.lastDay != recorded.lastDay)
                error(which + QStringLiteral("copriva le registrazioni dal n. %1 al n. %2, i "
                                             "libri ne hanno dal n. %3 al n. %4")
                                  .arg(recorded.firstRegistration)
                                  .arg(recorded.lastRegistration)
                                  .arg(books.period.firstNumber())
                                  .arg(books.lastRegistration));
            const auto was = recorded.figures.lines();
            const auto is = closedesk::RecordedPeriodClosing::Figures::of(books).lines();
            for (qsizetype i = 0; i < was.size(); ++i)
                if (was[i].second != is[i].second)
                    error(which + QStringLiteral("%1: %2 quando fu registrata, %3 nei libri")
                                      .arg(was[i].first, was[i].second, is[i].second));
            if (!recorded.headSeal.isEmpty() && books.head.seal != recorded.headSeal)
                error(which + headLost(recorded.lastRegistration, recorded.headSeal));
        }
    }
}

} // namespace desk::admin
