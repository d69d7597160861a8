#include "LedgerEntryData.h"

#include "runtime/store/Database.h"

#include <QScopeGuard>
#include <QScopedValueRollback>

namespace desk::ledger {

using store::FondoDat;
using store::FondoDatLocale;
using store::Table;

namespace {

// The reason's fields in the order of its layout; RicercaCausaliCoge has the first five at the
// same positions.
const QStringList ReasonColumns{QStringLiteral("Codice"),      QStringLiteral("Classe"),
                                QStringLiteral("Descrizione"), QStringLiteral("DaAv1"),
                                QStringLiteral("Conto1"),      QStringLiteral("DaAv2"),
                                QStringLiteral("Conto2")};
// Fields of RicercaCausaliCoge that the reason fills by position (all but DsConto).
constexpr int ReasonFieldsCopied = 5;
// Positions of the partita account in a search row, of the contropartita letter in a reason.
constexpr int SearchLetter = 3;
constexpr int SearchAccount = 4;
constexpr int ReasonContraLetter = 5;
constexpr int ReasonContraAccount = 6;

} // namespace

LedgerEntryData::LedgerEntryData(QObject *parent)
    : QObject(parent), TbCogeTmp(FondoDatLocale, QStringLiteral("CogeTmp.DB"), this),
      TbCauCoge(FondoDat, QStringLiteral("CausaliCoge.DB"), this),
      TbPianoConti(FondoDat, QStringLiteral("PianoConti.db"), this),
      TbRCau(FondoDatLocale, QStringLiteral("RicercaCausaliCoge.db"), this),
      Age(FondoDat, QStringLiteral("IntestazioneAgenzia.DB"), this),
      TbCoge(FondoDat, QStringLiteral("Coge.DB"), this),
      QDescrizioneConto(FondoDat, QStringLiteral("SELECT Descrizione FROM PianoConti "
                                                 "WHERE Mastro = :Mastro AND Conto = :Conto"))
{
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
}

LedgerEntryData::~LedgerEntryData()
{
    TbCogeTmp.close();
    TbCauCoge.close();
    TbPianoConti.close();
    TbRCau.close();
}

void LedgerEntryData::BuildReasonSearch()
{
    // The rows are rebuilt for every entry: one commit for all of them instead of one per row,
    // and no pair navigation while they are appended. The reasons are read once, front to back,
    // so a plain statement serves where the reason cursor would page through them.
    store::Transaction transaction(FondoDatLocale);
    const Table::Batch batch(TbRCau);
    const QScopedValueRollback rebuilding(m_rebuilding, true);
    const auto describe = [this](const QString &account) {
        TbRCau.setValue(QStringLiteral("DsConto"),
                        AccountDescription(false, account.left(2), account.mid(2, 6)));
    };
    store::Query reasons(FondoDat,
                         QStringLiteral("SELECT %1 FROM CausaliCoge ORDER BY Codice, RecId")
                             .arg(ReasonColumns.join(QLatin1String(", "))));
    reasons.open();
    for (bool row = reasons.onRow(); row; row = reasons.next()) {
        TbRCau.append();
        for (int i = 0; i < ReasonFieldsCopied; ++i)
            TbRCau.setValueAt(i, reasons.value(ReasonColumns[i]));
        describe(reasons.text(ReasonColumns[SearchAccount]));
        TbRCau.post();

        TbRCau.append();
        TbRCau.setValueAt(SearchLetter, reasons.value(ReasonColumns[ReasonContraLetter]));
        TbRCau.setValueAt(SearchAccount, reasons.value(ReasonColumns[ReasonContraAccount]));
        describe(reasons.text(ReasonColumns[ReasonContraAccount]));
        TbRCau.post();
    }
    reasons.close();
    transaction.commit();
    TbRCau.first();
}

QString LedgerEntryData::AccountDescription(bool flag, const QString &mastro, const QString &rest)
{
    QDescrizioneConto.bind(QStringLiteral("Mastro"), mastro);
    QDescrizioneConto.bind(QStringLiteral("Conto"), rest);
    QDescrizioneConto.open();
    const bool found = QDescrizioneConto.onRow();
    const QString description = QDescrizioneConto.text(QStringLiteral("Descrizione"));
    QDescrizioneConto.close();
    if (found)
        return description;
    return flag ? QStringLiteral("CODICE INESISTENTE") : QStringLiteral("Libero ..");
}

void LedgerEntryData::PostLedgerEntry()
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

void LedgerEntryData::TbRCauBeforeScroll(Table &t)
{
    if (!m_rebuilding)
        RecNoBeforeScroll = t.recNo();
}

void LedgerEntryData::TbRCauAfterScroll(Table &t)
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
