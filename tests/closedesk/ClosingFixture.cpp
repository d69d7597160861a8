#include "ClosingFixture.h"

#include <QVariantMap>

namespace desk::test {

namespace {

class Books
{
public:
    explicit Books(TempAliases &aliases) : m_aliases(aliases) {}

    Books &registration(int number, const QString &reason, const QString &description, double total,
                        const QString &agent = QString(), int desk = 1,
                        QDate date = ClosingFixture::day())
    {
        m_desk = desk;
        m_date = date;
        m_number = number;
        m_reason = reason;
        m_aliases.insert(QStringLiteral("Movimenti"), key({{"Agente", agent},
                                                           {"CausaleMastrino", reason},
                                                           {"TotaleOperazione", total},
                                                           {"DescrizioneOperazione", description},
                                                           {"DataOperazione", date},
                                                           {"Storno", false},
                                                           {"Stornato", false}}));
        return *this;
    }

    Books &column(const QString &code, double entry, double exit, bool compensation = false)
    {
        m_aliases.insert(QStringLiteral("Colonne"),
                         key({{"Colonna", code},
                              {"Polizza", compensation ? "99999999" : ""},
                              {"Quietanza", compensation ? "9999999999" : ""},
                              {"ColonnaEntrata", entry},
                              {"ColonnaUscita", exit},
                              {"CausaleMastrino", m_reason}}));
        return *this;
    }

    Books &drawer(double cashEuro, double chequesEuro = 0, double cashLire = 0,
                  double chequesLire = 0)
    {
        return settlementRow(QStringLiteral("000000001"), QString(20, QLatin1Char('0')), cashEuro,
                             chequesEuro, cashLire, chequesLire);
    }

    Books &transfer(const QString &abiCab, const QString &account, double euro)
    {
        return settlementRow(abiCab, account, euro, 0, 0, 0);
    }

    Books &cheque(const QString &abi, const QString &bank, const QString &number,
                  const QString &kind, double euro, double lire = 0)
    {
        m_aliases.insert(QStringLiteral("Assegni"), key({{"ABI", abi},
                                                         {"CAB", "01000"},
                                                         {"NumeroAssegno", number},
                                                         {"FlagDistinta", "0"},
                                                         {"TipoPagamento", kind},
                                                         {"DataAssegno", m_date},
                                                         {"Banca", bank},
                                                         {"Filiale", "SEDE"},
                                                         {"ImportoEuro", euro},
                                                         {"ImportoLire", lire}}));
        return *this;
    }

private:
    QVariantMap key(QVariantMap values) const
    {
        values.insert(QStringLiteral("Cassa"), m_desk);
        values.insert(QStringLiteral("NumeroRegistrazione"), m_number);
        values.insert(QStringLiteral("DataRegistrazione"), m_date);
        return values;
    }

    Books &settlementRow(const QString &abiCab, const QString &account, double cashEuro,
                         double chequesEuro, double cashLire, double chequesLire)
    {
        m_aliases.insert(QStringLiteral("Finanziario"), key({{"ABICAB", abiCab},
                                                             {"NumeroCC", account},
                                                             {"Ragioneria", 1},
                                                             {"CausaleMastrino", m_reason},
                                                             {"ContanteEuro", cashEuro},
                                                             {"AssegnoEuro", chequesEuro},
                                                             {"ContanteLire", cashLire},
                                                             {"AssegnoLire", chequesLire}}));
        return *this;
    }

    TempAliases &m_aliases;
    int m_desk = 1;
    QDate m_date;
    int m_number = 0;
    QString m_reason;
};

const QString BankOne = QStringLiteral("030602000");
const QString BankTwo = QStringLiteral("020008000");
const QString Postal = QStringLiteral("000100001");

} // namespace

void ClosingFixture::addDay(TempAliases &aliases)
{
    for (const auto &[code, description, position] :
         {std::tuple{"AGEN", "AGENTI", 10}, std::tuple{"RITA", "RITENUTE", 30},
          std::tuple{"ASSI", "ASSICURAZIONI", 20}, std::tuple{"IORD", "INCASSI ORDINARI", 5}})
        aliases.insert(
            QStringLiteral("DsColonne"),
            {{"Colonna", code}, {"Descrizione", description}, {"Visualizzazione", position}});
    for (const auto &[reason, description] :
         {std::pair{"MO01", "RIPORTO SALDI"}, std::pair{"MO10", "VERSAMENTO AGENTE"},
          std::pair{"MO30", "INCASSO QUIETANZE"}, std::pair{"MO32", "INCASSO C/C POSTALE"}})
        aliases.insert(QStringLiteral("CausaliMastrino"),
                       {{"Causale", reason}, {"Descrizione", description}});
    for (const auto &[account, abiCab, description] :
         {std::tuple{"000000012345", BankOne, "BANCA UNO - SEDE"},
          std::tuple{"000000067890", BankTwo, "BANCA DUE - CENTRO"},
          std::tuple{"000011122233", Postal, "C/C POSTALE"}})
        aliases.insert(QStringLiteral("ContiCorrentiBancari"), {{"NumeroCC", account},
                                                                {"ABI", abiCab.left(4)},
                                                                {"CAB", abiCab.mid(4)},
                                                                {"Descrizione", description},
                                                                {"Ragioneria", 1}});

    // The agents' table knows agent 12; agent 77 is missing from it.
    aliases.insert(QStringLiteral("Produttori"),
                   {{"Codice", 12}, {"Nominativo", "ROSSI MARIO"}, {"Ritenuta", 10.0}});

    Books books(aliases);
    // The carry-forward: the columns' balances and the cash brought over.
    books.registration(0, "MO01", "RIPORTO SALDI", 300)
        .column("AGEN", 500, 0)
        .column("ASSI", 0, 200)
        .drawer(300);
    // An agent pays in, less his withholding: cash and two itemised cheques of one bank.
    books.registration(1, "MO10", "VERSAMENTO ROSSI", 900, "12")
        .column("AGEN", 1000, 0)
        .column("RITA", 0, 100)
        .drawer(400, 500)
        .cheque("0306", "BANCA UNO", "0000000111", "B", 300)
        .cheque("0306", "BANCA UNO", "0000000112", "C", 200);
    // Resto: 200 taken, 49,50 given back, so the drawer holds what was owed.
    books.registration(2, "MO10", "RESTO", 150.5).column("ASSI", 150.5, 0).drawer(150.5);
    // Compensa: 90 taken on 100 owed, the 10 left compensated on the agents' column; the total
    // stays as it was typed.
    books.registration(3, "MO10", "COMPENSA", 100)
        .column("AGEN", 100, 0)
        .column("AGEN", 0, 10, true)
        .drawer(90);
    // Forza: 250 owed, 200 transferred, posted with 50 open.
    books.registration(4, "MO10", "FORZATA", 250)
        .column("ASSI", 250, 0)
        .transfer(BankOne, "000000012345", 200);
    // Two transfers to two accounts.
    books.registration(5, "MO10", "DUE BONIFICI", 1000, "77")
        .column("ASSI", 1000, 0)
        .transfer(BankOne, "000000012345", 600)
        .transfer(BankTwo, "000000067890", 400);
    // Lire: 50 Euro in cash and 50 in a cheque of another bank.
    books.registration(6, "MO10", "IN LIRE", 100)
        .column("AGEN", 100, 0)
        .drawer(0, 0, 50 * Rate, 50 * Rate)
        .cheque("0200", "BANCA DUE", "0000000900", "V", 0, 50 * Rate);
    // stubdesk: the premium paid into the postal account.
    books.registration(7, "MO32", "Inc.Quiet.VERDI LUCA", 80)
        .column("ASSI", 80, 0)
        .transfer(Postal, "000011122233", 80);
    // slipdesk: an advance bill (A) and a collected one (I), 20 in cash.
    books.registration(8, "MO30", "Inc.Quiet.BIANCHI", 20)
        .column("IORD", 80, 0)
        .column("AGEN", 0, 80)
        .column("ASSI", 20, 0)
        .drawer(20);

    // Not of this closing: desk 2 the same day, desk 1 the day before.
    books.registration(1, "MO10", "ALTRA CASSA", 777, "12", 2)
        .column("AGEN", 777, 0)
        .drawer(777)
        .cheque("0306", "BANCA UNO", "0000000777", "B", 777);
    books.registration(9, "MO10", "IERI", 999, "12", 1, day().addDays(-1))
        .column("ASSI", 999, 0)
        .drawer(0, 999)
        .cheque("0306", "BANCA UNO", "0000000999", "B", 999);
}

} // namespace desk::test
