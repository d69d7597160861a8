#include "DemoData.h"

#include <QDate>

namespace desk::admin {

namespace {

// The agents' accounts are the sottoconti of this group (mastro 20, conto 01).
const QString AgentsGroup = QStringLiteral("2001");

// One record, field by field.
DemoTable agency()
{
    const QDate today = QDate::currentDate();
    const QList<std::pair<const char *, QVariant>> record{
        {"MastroContoAgenti", AgentsGroup},
        {"AnnoDiLavoro", QString::number(today.year())},
        {"CassaOperativa", 1},
        {"CodiceAgente", "0512"},
        {"DescrizioneAG", "AGENZIA GENERALE DI TREVISO"},
        {"Indirizzo", "VIALE DELLA REPUBBLICA 19"},
        {"Citta", "TREVISO"},
        {"CAP", "31100"},
        {"Provincia", "TV"},
        {"CodFisc", "04215930262"},
        {"PIva", "04215930262"},
        {"FlagLettore", "NO"},
        {"PortaCom", 1},
        {"FlagCoge", "SI"},
        // The demo's books are empty, so no number has been given yet: a counter ahead of them
        // would tell the check of registrations gone missing.
        {"NumRegCassa1", 0},
        {"NumRegCassa2", 0},
        {"NumRegCassa3", 0},
        {"NumRegCassa4", 0},
        {"NumRegCassa9", 0},
        {"DataDiLavoro", today},
        {"DataCassa4", today},
        {"DataCassa9", today},
        {"ValoreEuro", 1936.27}};
    DemoTable table{"IntestazioneAgenzia", {}, {QVariantList()}};
    for (const auto &[field, value] : record) {
        table.fields << QString::fromLatin1(field);
        table.rows[0] << value;
    }
    return table;
}

// The agents' column comes first: rowdesk lists the columns in this order.
DemoTable columns()
{
    return {"DsColonne",
            {"Colonna", "Descrizione", "Visualizzazione"},
            {{"AGEN", "AGENZIA GENERALE", 1},
             {"RITA", "RITENUTE", 2},
             {"IORD", "PREMI RAMI ORDINARI", 3},
             {"ASSI", "PREMI ALTRI RAMI", 4},
             {"SINI", "SINISTRI", 5},
             {"PROV", "PROVVIGIONI", 6},
             {"SPES", "SPESE DI AGENZIA", 7},
             {"BANC", "VERSAMENTI IN BANCA", 8},
             {"DIRE", "RIMESSE ALLA DIREZIONE", 9},
             {"VARI", "VARIE", 10}}};
}

DemoTable ledgerReasons()
{
    return {"CausaliMastrino",
            {"Causale", "Descrizione"},
            {{"MO01", "RIPORTO SALDI"},
             {"MO02", "VERSAMENTO DEL PRODUTTORE"},
             {"MO03", "ANTICIPO AL PRODUTTORE"},
             {"MO04", "RESTITUZIONE ANTICIPO"},
             {"MO05", "PAGAMENTO PROVVIGIONI"},
             {"MO06", "RITENUTA D'ACCONTO"},
             {"MO07", "VERSAMENTO IN BANCA"},
             {"MO08", "PRELEVAMENTO DA BANCA"},
             {"MO09", "SPESE DI AGENZIA"},
             {"MO10", "RIMESSA ALLA DIREZIONE"},
             {"MO11", "PAGAMENTO SINISTRO"},
             {"MO12", "RIMBORSO SPESE"},
             {"MO13", "GIROCONTO TRA COLONNE"},
             {"MO20", "INCASSI DIVERSI"},
             {"MO30", "INCASSO QUIETANZE"},
             {"MO32", "INCASSO SU C/C POSTALE"}}};
}

// Agent codes have four digits: the ledger screen appends the code to the agents' group to make
// the agent's own account.
DemoTable agents()
{
    return {"Produttori",
            {"Codice", "Nominativo", "Citta", "Ritenuta"},
            {{1003, "BORTOLUZZI MARCO", "TREVISO", 112.40},
             {1005, "ZANATTA GIORGIO", "CONEGLIANO", 86.75},
             {1007, "DE MARCHI LUCIA", "CASTELFRANCO VENETO", 0.0},
             {1008, "FAVARO ANDREA", "MONTEBELLUNA", 143.20},
             {1012, "BASSO FRANCESCA", "ODERZO", 64.10},
             {1014, "GOBBO STEFANO", "VITTORIO VENETO", 97.30},
             {1015, "PIVA ROBERTO", "MOGLIANO VENETO", 121.00},
             {1018, "MASON ELISA", "TREVISO", 45.60},
             {1021, "TONON PAOLO", "PIEVE DI SOLIGO", 78.90},
             {1022, "DAL BEN SILVIA", "SPRESIANO", 0.0},
             {1025, "CENEDESE LUCA", "VILLORBA", 133.55},
             {1027, "BELLIO MARIA", "PREGANZIOL", 52.00},
             {1030, "SARTOR GIOVANNI", "CASTELFRANCO VENETO", 88.40},
             {1031, "ZAMBON ALESSANDRA", "ASOLO", 0.0},
             {1033, "FURLAN DAVIDE", "RONCADE", 104.75},
             {1034, "VETTORETTI CHIARA", "VALDOBBIADENE", 61.20},
             {1036, "CAMPAGNARO FABIO", "TREVISO", 156.80},
             {1038, "DE NARDI MARTA", "CONEGLIANO", 73.15},
             {1040, "BERNARDI SERGIO", "PAESE", 95.00},
             {1041, "POLONI ANNA", "MOTTA DI LIVENZA", 0.0},
             {1043, "TREVISAN MICHELE", "ODERZO", 118.30},
             {1045, "BOSCHIERO GIULIA", "SAN BIAGIO DI CALLALTA", 39.90},
             {1047, "MARCON FRANCESCO", "CASTELFRANCO VENETO", 84.25},
             {1050, "DA ROS VALENTINA", "VITTORIO VENETO", 67.80},
             {1052, "SCHIAVON ENRICO", "MONTEBELLUNA", 0.0},
             {1053, "BATTISTON LAURA", "SUSEGANA", 92.60},
             {1056, "MENEGHEL ALBERTO", "CONEGLIANO", 141.10},
             {1058, "ZORZI PAOLA", "TREVISO", 58.45},
             {1060, "PAVAN DANIELE", "SILEA", 76.00},
             {1061, "BIASI FEDERICA", "ODERZO", 0.0},
             {1063, "COLLODEL MATTEO", "FARRA DI SOLIGO", 109.35},
             {1065, "FANTIN SARA", "MASERADA SUL PIAVE", 47.70},
             {1068, "DE BIASI LORENZO", "TREVISO", 125.90},
             {1070, "BRESSAN CRISTINA", "CASIER", 55.30},
             {1072, "SPONCHIADO MAURO", "MONTEBELLUNA", 99.15},
             {1075, "CARRARO MONICA", "ZERO BRANCO", 0.0}}};
}

// The register holds, for each bank, one row with CAB "00000" naming the bank and one row per
// branch. The sample: a few banks, each with a branch in the towns below; the postal service
// has a single branch, the one of the agency's postal account.
DemoTable banksAndBranches()
{
    const QList<QStringList> banks{{"1005", "BANCA NAZIONALE DEL LAVORO"},
                                   {"1030", "BANCA MONTE DEI PASCHI DI SIENA"},
                                   {"2008", "UNICREDIT"},
                                   {"3069", "INTESA SANPAOLO"},
                                   {"5034", "BANCO BPM"},
                                   {"5387", "BPER BANCA"},
                                   {"6230", "CREDIT AGRICOLE ITALIA"},
                                   {"8904", "BANCA DELLA MARCA CREDITO COOPERATIVO"}};
    const QList<QStringList> branches{{"12000", "TREVISO SEDE"},  {"12001", "TREVISO AG. 1"},
                                      {"12002", "TREVISO AG. 2"}, {"61560", "CASTELFRANCO VENETO"},
                                      {"61620", "CONEGLIANO"},    {"61820", "MONTEBELLUNA"},
                                      {"61860", "ODERZO"},        {"62190", "VITTORIO VENETO"}};
    DemoTable abi{"Abi", {"ABI", "CAB", "Banca", "Filiale"}, {}};
    for (const QStringList &bank : banks) {
        abi.rows.append({bank[0], "00000", bank[1], QVariant()});
        for (const QStringList &branch : branches)
            abi.rows.append({bank[0], branch[0], QVariant(), branch[1]});
    }
    abi.rows.append({"0001", "00000", "POSTE ITALIANE", QVariant()});
    abi.rows.append({"0001", "00001", QVariant(), "BANCOPOSTA C/C POSTALI"});
    return abi;
}

DemoTable accounts()
{
    return {"ContiCorrentiBancari",
            {"NumeroCC", "ABI", "CAB", "Descrizione", "Ragioneria"},
            {{"000010045617", "3069", "12000", "INTESA SANPAOLO - TREVISO SEDE", 1},
             {"000100372854", "2008", "12001", "UNICREDIT - TREVISO AG. 1", 1},
             {"000000051973", "8904", "61620", "BANCA DELLA MARCA - CONEGLIANO", 1},
             {"000012345318", "0001", "00001", "CONTO CORRENTE POSTALE", 1}}};
}

// Reasons on the agents' group name the group itself ("20010000"): the ledger screen puts the
// agent's code in place of the sottoconto.
DemoTable accountingReasons()
{
    return {"CausaliCoge",
            {"Codice", "Classe", "Descrizione", "DaAv1", "Conto1", "DaAv2", "Conto2"},
            {{"001", "PR", "VERSAMENTO DEL PRODUTTORE", "a", "20010000", "d", "10010001"},
             {"002", "PR", "ANTICIPO AL PRODUTTORE", "d", "20010000", "a", "10010001"},
             {"003", "PR", "PROVVIGIONI AL PRODUTTORE", "a", "20010000", "d", "40010001"},
             {"004", "PR", "RITENUTA D'ACCONTO", "d", "20010000", "a", "20030001"},
             {"005", "PR", "VERSAMENTO PRODUTTORE IN BANCA", "a", "20010000", "d", "10020001"},
             {"010", "CA", "VERSAMENTO CONTANTI IN BANCA", "d", "10020001", "a", "10010001"},
             {"011", "CA", "PRELEVAMENTO DA BANCA", "d", "10010001", "a", "10020001"},
             {"012", "CA", "VERSAMENTO ASSEGNI IN BANCA", "d", "10020001", "a", "10010002"},
             {"020", "CO", "RIMESSA ALLA COMPAGNIA", "d", "20020001", "a", "10020001"},
             {"021", "CO", "INCASSO PREMI IN CASSA", "d", "10010001", "a", "20020001"},
             {"022", "CO", "INCASSO PREMI SU C/C POSTALE", "d", "10030001", "a", "20020001"},
             {"023", "CO", "PAGAMENTO SINISTRO", "d", "20020002", "a", "10020001"},
             {"030", "SG", "SPESE POSTALI", "d", "40020001", "a", "10010001"},
             {"031", "SG", "SPESE BANCARIE", "d", "40020003", "a", "10020001"},
             {"032", "SG", "ACQUISTO CANCELLERIA", "d", "40020002", "a", "10010001"},
             {"040", "RI", "PROVVIGIONI DA COMPAGNIA", "d", "20020003", "a", "50010001"},
             {"041", "RI", "DIRITTI DI QUIETANZA", "d", "10010001", "a", "50010002"}}};
}

// Tipo: "M" mastro, "C" conto, "S" sottoconto. The first agents have their own accounts in the
// agents' group; the others show how the ledger screen reports a missing account.
DemoTable chartOfAccounts(const DemoTable &agentTable, int agentsWithAccount)
{
    DemoTable chart{"PianoConti",
                    {"Mastro", "Conto", "Descrizione", "Tipo"},
                    {{"10", "000000", "DISPONIBILITA' LIQUIDE", "M"},
                     {"10", "010000", "CASSA", "C"},
                     {"10", "010001", "CASSA CONTANTI", "S"},
                     {"10", "010002", "CASSA ASSEGNI", "S"},
                     {"10", "020000", "BANCHE C/C", "C"},
                     {"10", "020001", "INTESA SANPAOLO C/C 10045617", "S"},
                     {"10", "020002", "UNICREDIT C/C 100372854", "S"},
                     {"10", "020003", "BANCA DELLA MARCA C/C 51973", "S"},
                     {"10", "030000", "POSTE", "C"},
                     {"10", "030001", "C/C POSTALE 12345318", "S"},
                     {"20", "000000", "CREDITI E DEBITI DIVERSI", "M"},
                     {"20", "010000", "PRODUTTORI", "C"},
                     {"20", "020000", "COMPAGNIA", "C"},
                     {"20", "020001", "COMPAGNIA C/PREMI", "S"},
                     {"20", "020002", "COMPAGNIA C/SINISTRI", "S"},
                     {"20", "020003", "COMPAGNIA C/PROVVIGIONI", "S"},
                     {"20", "030000", "ERARIO", "C"},
                     {"20", "030001", "ERARIO C/RITENUTE D'ACCONTO", "S"},
                     {"40", "000000", "COSTI", "M"},
                     {"40", "010000", "PROVVIGIONI PASSIVE", "C"},
                     {"40", "010001", "PROVVIGIONI A PRODUTTORI", "S"},
                     {"40", "020000", "SPESE GENERALI", "C"},
                     {"40", "020001", "SPESE POSTALI", "S"},
                     {"40", "020002", "CANCELLERIA E STAMPATI", "S"},
                     {"40", "020003", "SPESE E COMMISSIONI BANCARIE", "S"},
                     {"50", "000000", "RICAVI", "M"},
                     {"50", "010000", "PROVVIGIONI ATTIVE", "C"},
                     {"50", "010001", "PROVVIGIONI DA COMPAGNIA", "S"},
                     {"50", "010002", "DIRITTI DI QUIETANZA", "S"},
                     {"50", "020000", "PROVENTI DIVERSI", "C"},
                     {"50", "020001", "ABBUONI ATTIVI", "S"}}};
    for (const QVariantList &agent : agentTable.rows.mid(0, agentsWithAccount)) {
        const QString sottoconto =
            QStringLiteral("%1").arg(agent[0].toInt(), 4, 10, QLatin1Char('0'));
        chart.rows.append({AgentsGroup.left(2), AgentsGroup.mid(2) + sottoconto, agent[1], "S"});
    }
    return chart;
}

} // namespace

DemoTable cardCircuits()
{
    return {"CircuitiCarta",
            {"Circuito", "Descrizione"},
            {{"PAGOBANCOMAT", "PagoBANCOMAT"},
             {"VISA", "Visa"},
             {"MASTERCARD", "Mastercard"},
             {"MAESTRO", "Maestro"},
             {"AMEX", "American Express"},
             {"ALTRO", "Altro circuito"}}};
}

// Two terminals: one for desk 1, one for desk 2.
DemoTable terminals()
{
    return {"TerminaliPos",
            {"Terminale", "Descrizione", "ABI", "CAB", "NumeroCC", "Cassa"},
            {{"30041527", "POS SPORTELLO 1 - INTESA SANPAOLO", "3069", "12000", "000010045617", 1},
             {"30041528", "POS SPORTELLO 2 - UNICREDIT", "2008", "12001", "000100372854", 2}}};
}

// The branches the demo agency collects and what each may take in cash.
DemoTable cashBranches()
{
    return {"RamiContante",
            {"Ramo", "Descrizione", "Categoria"},
            {{"10", "R.C. AUTOVEICOLI TERRESTRI", "R"},
             {"03", "CORPI VEICOLI TERRESTRI", "R"},
             {"01", "INFORTUNI", "D"},
             {"02", "MALATTIA", "D"},
             {"08", "INCENDIO ED ELEMENTI NATURALI", "D"},
             {"09", "ALTRI DANNI AI BENI", "D"},
             {"13", "R.C. GENERALE", "D"},
             {"17", "TUTELA LEGALE", "D"},
             {"18", "ASSISTENZA", "D"},
             {"71", "VITA - DURATA DELLA VITA UMANA", "V"},
             {"73", "VITA - LEGATE A FONDI", "V"},
             {"75", "VITA - CAPITALIZZAZIONE", "V"}}};
}

QList<DemoTable> demoAgencyTables()
{
    const DemoTable agentTable = agents();
    return {agency(),           columns(),   ledgerReasons(),     agentTable,
            banksAndBranches(), accounts(),  accountingReasons(), chartOfAccounts(agentTable, 12),
            cardCircuits(),     terminals(), cashBranches()};
}

} // namespace desk::admin
