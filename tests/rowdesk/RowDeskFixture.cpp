#include "RowDeskFixture.h"

namespace desk::test {

RowDeskFixture::RowDeskFixture(const QString &flagCoge, TempAliases::Engine engine)
    : DeskFixture(flagCoge, engine)
{
    addColumns({{"AGEN", "AGENZIA GENERALE", 1},
                {"RITA", "RITENUTE", 2},
                {"IORD", "INCASSI ORDINARI", 3},
                {"ASSI", "ASSICURAZIONI", 4},
                {"VARI", "VARIE", 5}});
    addReason("MO01", "RIPORTO SALDI");
    addReason("VS01", "VERSAMENTO AGENTE");
    addReason("PR05", "PRELIEVO");
    aliases().insert("Produttori",
                     {{"Codice", 12}, {"Nominativo", "ROSSI MARIO"}, {"Ritenuta", 20.0}});
    aliases().insert("Produttori",
                     {{"Codice", 15}, {"Nominativo", "BIANCHI LUCA"}, {"Ritenuta", 0.0}});
    aliases().insert("Produttori",
                     {{"Codice", 31}, {"Nominativo", "ROSSETTI ANNA"}, {"Ritenuta", 7.5}});
    addBank();
    addAccount("1000", "0306", "01600", "CONTO AGENZIA", 1);
    m_dm = std::make_unique<rowdesk::RowDeskData>();
    m_screen = std::make_unique<rowdesk::RowDeskWindow>(*m_dm);
    showScreen(m_screen.get());
}

void RowDeskFixture::typeHeader(const QString &reason, const QString &description,
                                const QString &agent)
{
    box("causaleBox")->setFocus(Qt::OtherFocusReason);
    typeAndTab(reason);
    typeAndTab(description);
    typeAndTab(agent); // on into the grid: the first column's entry box
}

void RowDeskFixture::typeAmounts(const QList<std::pair<QString, QString>> &rows)
{
    for (const auto &[entry, exit] : rows) {
        typeAndTab(entry);
        typeAndTab(exit); // Tab from the row's last box goes to the next row
    }
}

} // namespace desk::test
