#include "UDMCoge.h"

#include "runtime/store/Database.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

namespace desk::ledger {

using store::FondoDat;
using store::FondoDatLocale;
using store::Table;

namespace {

TDmCoge *s_instance = nullptr;

// Fields of RicercaCausaliCoge that the reason fills by position (all but DsConto).
constexpr int ReasonFieldsCopied = 5;
// Positions of the partita account in a search row, of the contropartita letter in a reason.
constexpr int SearchLetter = 3;
constexpr int SearchAccount = 4;
constexpr int ReasonContraLetter = 5;
constexpr int ReasonContraAccount = 6;

} // namespace

TDmCoge::TDmCoge(QObject *parent)
    : QObject(parent), TbCogeTmp(FondoDatLocale, QStringLiteral("CogeTmp.DB"), this),
      TbCauCoge(FondoDat, QStringLiteral("CausaliCoge.DB"), this),
      TbPianoConti(FondoDat, QStringLiteral("PianoConti.db"), this),
      TbRCau(FondoDatLocale, QStringLiteral("RicercaCausaliCoge.db"), this),
      Age(FondoDat, QStringLiteral("IntestazioneAgenzia.DB"), this),
      TbCoge(FondoDat, QStringLiteral("Coge.DB"), this)
{
    Q_ASSERT(!s_instance);
    TbRCau.beforeScroll = [this](Table &t) { TbRCauBeforeScroll(t); };
    TbRCau.afterScroll = [this](Table &t) { TbRCauAfterScroll(t); };

    TbCogeTmp.emptyTable();
    TbCogeTmp.open();
    TbCauCoge.open();
    TbPianoConti.open();
    TbRCau.emptyTable();
    TbRCau.open();
    BuildReasonSearch();
    Age.open();
    m_agentsPrefix = Age.fieldByName(QStringLiteral("MastroContoAgenti")).asString();
    Age.close();

    s_instance = this;
}

TDmCoge::~TDmCoge()
{
    if (s_instance == this)
        s_instance = nullptr;
    TbCogeTmp.close();
    TbCauCoge.close();
    TbPianoConti.close();
    TbRCau.close();
}

TDmCoge *TDmCoge::Instance()
{
    return s_instance;
}

void TDmCoge::BuildReasonSearch()
{
    // The rows are rebuilt for every entry: one commit for all of them instead of one per row,
    // and no pair navigation while they are appended.
    store::Transaction transaction(FondoDatLocale);
    const Table::Batch batch(TbRCau);
    const QScopedValueRollback rebuilding(m_rebuilding, true);
    const auto describe = [this] {
        const QString account = TbRCau.valueAt(SearchAccount).toString();
        TbRCau.setValue(QStringLiteral("DsConto"),
                        AccountDescription(false, account.left(2), account.mid(2, 6)));
    };
    for (TbCauCoge.first(); !TbCauCoge.eof(); TbCauCoge.next()) {
        TbRCau.append();
        for (int i = 0; i < ReasonFieldsCopied; ++i)
            TbRCau.setValueAt(i, TbCauCoge.valueAt(i));
        describe();
        TbRCau.post();

        TbRCau.append();
        TbRCau.setValueAt(SearchLetter, TbCauCoge.valueAt(ReasonContraLetter));
        TbRCau.setValueAt(SearchAccount, TbCauCoge.valueAt(ReasonContraAccount));
        describe();
        TbRCau.post();
    }
    transaction.commit();
    TbRCau.first();
}

QString TDmCoge::AccountDescription(bool flag, const QString &mastro, const QString &rest)
{
    if (TbPianoConti.findKey({mastro, rest}))
        return TbPianoConti.fieldByName(QStringLiteral("Descrizione")).asString();
    return flag ? QStringLiteral("CODICE INESISTENTE") : QStringLiteral("Libero ..");
}

void TDmCoge::PostLedgerEntry()
{
    TbCogeTmp.post();
    // The registration is already committed: the entry is a unit of its own, and a failure
    // leaves the ledger as it was.
    store::Transaction transaction(FondoDat);
    TbCoge.open();
    const auto closeLedger = qScopeGuard([this] { TbCoge.close(); });
    TbCoge.append();
    for (int i = 0; i < TbCogeTmp.fieldCount(); ++i)
        TbCoge.setValueAt(i, TbCogeTmp.valueAt(i));
    TbCoge.post();
    transaction.commit();
}

void TDmCoge::TbRCauBeforeScroll(Table &t)
{
    if (!m_rebuilding)
        RecNoBeforeScroll = t.recNo();
}

void TDmCoge::TbRCauAfterScroll(Table &t)
{
    if (m_rebuilding || t.state() != Table::State::Browse || t.recNo() % 2 != 0)
        return;
    // A nested step saves its own starting row, so at most one of the two steps is taken.
    if (t.recNo() > RecNoBeforeScroll)
        t.next();
    if (t.recNo() < RecNoBeforeScroll)
        t.prior();
}

} // namespace desk::ledger
