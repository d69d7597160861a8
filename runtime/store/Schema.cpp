#include "Schema.h"

#include "Database.h"
#include "PostingFunction.h"
#include "StoreError.h"

#include <QFileInfo>
#include <QHash>

namespace desk::store {

int TableDef::indexOf(const QString &name) const
{
    // Names are nearly always written as declared: the exact match is the quick one.
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name == name)
            return i;
    for (int i = 0; i < fields.size(); ++i)
        if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const FieldDef *TableDef::field(const QString &name) const
{
    const int i = indexOf(name);
    return i < 0 ? nullptr : &fields[i];
}

namespace {

FieldDef text(const char *name, int size = 0)
{
    return {name, FieldType::Text, size};
}
FieldDef integer(const char *name)
{
    return {name, FieldType::Integer, 0};
}
FieldDef autoInc(const char *name)
{
    return {name, FieldType::AutoInc, 0};
}
FieldDef real(const char *name)
{
    return {name, FieldType::Float, 0};
}
FieldDef date(const char *name)
{
    return {name, FieldType::Date, 0};
}
FieldDef time(const char *name)
{
    return {name, FieldType::Time, 0};
}
FieldDef logical(const char *name)
{
    return {name, FieldType::Logical, 0};
}

QList<FieldDef> registrationKey()
{
    return {integer("Cassa"), integer("NumeroRegistrazione"), date("DataRegistrazione")};
}

const IndexDef byRegistration{"IdxRegistrazione",
                              {"Cassa", "NumeroRegistrazione", "DataRegistrazione"}};

QList<FieldDef> cogeFields()
{
    return registrationKey() + QList<FieldDef>{autoInc("Riga"),
                                               text("Conto", 8),
                                               text("NumeroDocumento", 10),
                                               date("DataDocumento"),
                                               text("Riferimento", 10),
                                               text("Anno", 4),
                                               text("Causale", 3),
                                               text("DescrizioneCausale", 30),
                                               text("DescrizioneAggiuntiva", 15),
                                               text("DaAvConto", 1),
                                               text("DaAvContropartita", 1),
                                               real("ImportoEntrata"),
                                               real("ImportoUscita"),
                                               text("Contropartita", 8),
                                               text("Abbuono", 1),
                                               real("Varie"),
                                               integer("Flag")};
}

QList<FieldDef> settlementRowFields(const char *dateEcName)
{
    return registrationKey() + QList<FieldDef>{text("ABICAB", 9),     text("NumeroCC", 20),
                                               integer("Ragioneria"), date("DataValuta"),
                                               date(dateEcName),      text("CausaleMastrino", 4),
                                               real("ContanteLire"),  real("ContanteEuro"),
                                               real("AssegnoLire"),   real("AssegnoEuro")};
}

QList<FieldDef> chequeFields()
{
    return registrationKey() +
           QList<FieldDef>{
               text("ABI", 4),          text("CAB", 5),           text("NumeroAssegno", 12),
               text("FlagDistinta", 1), text("TipoPagamento", 1), date("DataAssegno"),
               text("Banca", 40),       text("Filiale", 40),      real("ImportoLire"),
               real("ImportoEuro")};
}

// --- The agency's own tables, as the tables program and deskadmin load/export change them ----
// Every change to them is recorded here, one row each (a CSV load: one row for the whole file):
// who (system user and workstation), when, which table and key, the values before and after.
// The code searches of the tables program find rows by their first letters.
void addAgencyTablesChanges(QList<TableDef> &t)
{
    const QList<std::pair<const char *, QStringList>> searched{
        {"DsColonne", {"Colonna"}},
        {"CausaliMastrino", {"Causale"}},
        {"Zone", {"Zona"}},
        {"Abi", {"ABI"}},
        {"ContiCorrentiBancari", {"NumeroCC"}},
        {"CausaliCoge", {"Codice"}},
        {"PianoConti", {"Mastro"}}};
    for (TableDef &def : t)
        for (const auto &[table, fields] : searched)
            if (def.name == QLatin1String(table))
                for (const QString &field : fields)
                    if (!def.prefixSearched.contains(field))
                        def.prefixSearched << field;
    TableDef changes;
    changes.name = QStringLiteral("ModificheArchivi");
    changes.fields = {date("DataOperazione"), time("OraOperazione"),    text("Utente", 64),
                      text("Postazione", 64), text("Tabella", 30),      text("Operazione", 20),
                      text("Chiave", 120),    text("ValoriPrecedenti"), text("ValoriNuovi")};
    changes.indexes = {{"IdxTabella", {"Tabella"}}};
    t.append(changes);
}
// --- end of the agency's own tables ----------------------------------------------------------

// --- Payment cards -----------------------------------------------------------------------------
// A card payment as the terminal's slip gives it: circuit, terminal, the terminal's operation
// number and approval code, and the card's last four digits, never more of its number.
QList<FieldDef> cardPaymentFields()
{
    return registrationKey() + QList<FieldDef>{integer("Riga"),
                                               text("Circuito", 20),
                                               text("Terminale", 16),
                                               text("NumeroOperazione", 12),
                                               text("CodiceAutorizzazione", 12),
                                               text("UltimeCifre", 4),
                                               real("Importo")};
}

// The circuits the agency accepts (the administrator may add others) and its POS terminals, each
// with the bank account its acquirer pays into and the desk it is proposed at (0: none).
void addCardTables(QList<TableDef> &t)
{
    // the journal's search by approval code
    t.append({"PagamentiCarta",
              cardPaymentFields(),
              {},
              {byRegistration, {"IdxAutorizzazione", {"CodiceAutorizzazione"}}}});
    t.append({"CircuitiCarta", {text("Circuito", 20), text("Descrizione", 40)}, {"Circuito"}, {}});
    t.append({"TerminaliPos",
              {text("Terminale", 16), text("Descrizione", 40), text("ABI", 4), text("CAB", 5),
               text("NumeroCC", 20), integer("Cassa")},
              {"Terminale"},
              {}});
}
// --- end of payment cards -----------------------------------------------------------------------

// The recorded closings of a desk's months and years, each written once and never changed:
// numbered by desk, the period (Periodo M or A, its first and last day), the registrations it
// covers and the last one's day, the period's and the running totals (since the desk's first
// registration) that the check holds against the books, the pages laid out (Prospetto) and the
// chain head they print. Sealed as the days' closings are, in a chain of their own.
void addPeriodClosingTables(QList<TableDef> &t)
{
    t.append({"ChiusurePeriodo",
              {integer("Cassa"),
               integer("NumeroChiusura"),
               text("Periodo", 1),
               date("DataInizio"),
               date("DataFine"),
               date("DataOperazione"),
               time("OraOperazione"),
               text("Postazione", 64),
               integer("DaRegistrazione"),
               integer("ARegistrazione"),
               date("DataUltima"),
               integer("Registrazioni"),
               real("Entrate"),
               real("Uscite"),
               real("Regolato"),
               real("EntrateProgressive"),
               real("UsciteProgressive"),
               real("RegolatoProgressivo"),
               text("Prospetto"),
               text("SigilloTesta", 64)},
              {"Cassa", "NumeroChiusura"},
              {{"IdxPeriodo", {"Cassa", "Periodo", "DataInizio"}}}});
    t.append({"SigilliChiusurePeriodo",
              {integer("Cassa"), integer("NumeroChiusura"), text("SigilloPrecedente", 64),
               text("Sigillo", 64), logical("SigillatoDopo"), integer("Versione")},
              {"Cassa", "NumeroChiusura"},
              {}});
}
// --- end of period closings ---------------------------------------------------------------------

// --- Cash the law allows ------------------------------------------------------------------------
// The agency's cash rules, one record: the most cash one registration may take, whether going
// past a rule is only told to the operator (SoloAvviso "SI") instead of refused, the cash above
// which the closing lists a registration, and the yearly cash per contract of the other non-life
// branches. Each branch the agency collects is in a category: R motor liability, D other
// non-life, V life (never in cash); a branch not listed has no rule of its own.
void addCashTables(QList<TableDef> &t)
{
    t.append({"RegoleContante",
              {real("LimiteRegistrazione"), text("SoloAvviso", 2), real("SogliaChiusura"),
               real("LimiteAnnuoDanni")},
              {},
              {}});
    t.append({"RamiContante",
              {text("Ramo", 2), text("Descrizione", 30), text("Categoria", 1)},
              {"Ramo"},
              {}});
}
// --- end of cash the law allows -----------------------------------------------------------------

QList<TableDef> buildShared()
{
    QList<TableDef> t;
    t.append({"IntestazioneAgenzia",
              {text("MastroContoAgenti", 4),
               text("AnnoDiLavoro", 4),
               integer("CassaOperativa"),
               text("CodiceAgente", 4),
               text("DescrizioneAG", 30),
               text("Indirizzo", 50),
               text("Citta", 50),
               text("CAP", 5),
               text("Provincia", 2),
               text("CodFisc", 16),
               text("PIva", 11),
               text("FlagLettore", 2),
               integer("PortaCom"),
               text("FlagCoge", 2),
               integer("NumRegCassa1"),
               integer("NumRegCassa3"),
               integer("NumRegCassa4"),
               date("DataCassa4"),
               date("DataCassa9"),
               integer("NumRegCassa9"),
               date("DataDiLavoro"),
               integer("NumRegCassa2"),
               real("ValoreEuro")},
              {},
              {}});
    t.append({"Movimenti",
              registrationKey() +
                  QList<FieldDef>{text("Agente", 10), text("Zona", 4), text("CausaleMastrino", 4),
                                  text("CausaleC", 4), real("TotaleOperazione"), text("ImpR", 20),
                                  text("AliR", 10), date("DataOperazione"), time("OraOperazione"),
                                  text("DescrizioneOperazione", 30), logical("Storno"),
                                  logical("Stornato")},
              {"Cassa", "NumeroRegistrazione", "DataRegistrazione"},
              // a desk's day in number order, for its closing
              {{"IdxGiornata", {"Cassa", "DataRegistrazione", "NumeroRegistrazione"}}}});
    t.append({"Colonne",
              registrationKey() + QList<FieldDef>{text("Colonna", 4), text("Polizza", 8),
                                                  text("Quietanza", 10),
                                                  text("DescrizioneOperazione", 30),
                                                  real("ColonnaEntrata"), real("ColonnaUscita"),
                                                  text("Spef", 1), text("CausaleMastrino", 4)},
              {},
              // the journal's search by policy; a desk's day, for the balances a closing left
              {byRegistration,
               {"IdxPolizza", {"Polizza"}},
               {"IdxGiornata", {"Cassa", "DataRegistrazione", "NumeroRegistrazione"}}}});
    t.append({"Finanziario", settlementRowFields("DataEC"), {}, {byRegistration}});
    t.append({"Assegni", chequeFields(), {}, {byRegistration}});
    t.append({"Titoli",
              registrationKey() +
                  QList<FieldDef>{text("Polizza", 8), text("Quietanza", 10), text("Ramo", 2),
                                  date("Scadenza"), text("Zona", 4), date("DataIncasso"),
                                  real("Premio"), real("Mora"), text("NumeroIp", 8),
                                  text("Cognome", 30), text("R23", 3), text("Esito", 1)},
              {},
              {byRegistration, {"IdxPolizza", {"Polizza"}}}});
    t.append({"DsColonne",
              {text("Colonna", 4), text("Descrizione", 30), integer("Visualizzazione")},
              {"Visualizzazione", "Colonna"},
              {{"IdxColonna", {"Colonna"}}}});
    t.append({"CausaliMastrino", {text("Causale", 4), text("Descrizione", 40)}, {"Causale"}, {}});
    t.append({"Produttori",
              {integer("Codice"), text("Nominativo", 40), text("Citta", 30), real("Ritenuta")},
              {"Codice"},
              {}});
    t.last().prefixSearched = QStringList{"Codice", "Nominativo"}; // the agent search
    t.append({"Zone", {text("Zona", 4), text("Descrizione", 30)}, {"Zona"}, {}});
    t.append({"Abi",
              {text("ABI", 4), text("CAB", 5), text("Banca", 40), text("Filiale", 40)},
              {"ABI", "CAB"},
              {}});
    t.append({"ContiCorrentiBancari",
              {text("NumeroCC", 20), text("ABI", 4), text("CAB", 5), text("Descrizione", 40),
               integer("Ragioneria")},
              {"ABI", "CAB", "NumeroCC"},
              {{"IdxNumeroCC", {"NumeroCC"}}, {"IdxABICAB", {"ABI", "CAB"}}}});
    t.append({"CausaliCoge",
              {text("Codice", 3), text("Classe", 2), text("Descrizione", 30), text("DaAv1", 1),
               text("Conto1", 8), text("DaAv2", 1), text("Conto2", 8)},
              {"Codice"},
              {}});
    t.append({"PianoConti",
              {text("Mastro", 2), text("Conto", 6), text("Descrizione", 40), text("Tipo", 1)},
              {"Mastro", "Conto"},
              {}});
    // Riga is copied from the entry being composed, so here it is a plain integer.
    QList<FieldDef> coge = cogeFields();
    coge[3].type = FieldType::Integer;
    t.append({"Coge", coge, {}, {byRegistration}});
    // The recorded closings of the desks' days, each written once and never changed: numbered by
    // desk, with the books' figures and the operator's count as they were, the pages laid out
    // (Prospetto), the counts by denomination (Tagli) and each POS terminal's expected and
    // counted batch total (Terminali) kept whole, so a closing prints again as it was recorded
    // whatever the books hold later.
    t.append({"Chiusure",
              {integer("Cassa"),
               integer("NumeroChiusura"),
               date("DataRegistrazione"),
               date("DataOperazione"),
               time("OraOperazione"),
               text("Postazione", 64),
               integer("ChiusuraPrecedente"),
               integer("DaRegistrazione"),
               integer("ARegistrazione"),
               real("ValoreEuro"),
               real("ContanteEuroAtteso"),
               real("ContanteEuroContato"),
               real("ContanteEuroDifferenza"),
               real("ContanteLireAtteso"),
               real("ContanteLireContato"),
               real("ContanteLireDifferenza"),
               integer("AssegniAttesi"),
               integer("AssegniContati"),
               real("AssegnoEuroAtteso"),
               real("AssegnoEuroContato"),
               real("AssegnoEuroDifferenza"),
               real("AssegnoLireAtteso"),
               real("AssegnoLireContato"),
               real("AssegnoLireDifferenza"),
               real("DifferenzaTotale"),
               text("Tagli"),
               text("Prospetto"),
               text("SigilloTesta", 64),
               text("Terminali")},
              {"Cassa", "NumeroChiusura"},
              {{"IdxGiornata", {"Cassa", "DataRegistrazione", "NumeroChiusura"}}}});
    // One seal per registration, written in the posting's own transaction: a SHA-256 over the
    // registration's rows as stored and the desk's previous seal, so that a row changed, added
    // or deleted by hand breaks the chain from there on. Progressivo orders the desk's chain.
    t.append(
        {"SigilliRegistrazioni",
         {integer("Cassa"), integer("Progressivo"), integer("NumeroRegistrazione"),
          date("DataRegistrazione"), text("SigilloPrecedente", 64), text("Sigillo", 64),
          logical("SigillatoDopo"), integer("Versione")},
         {"Cassa", "Progressivo"},
         // the seals of a desk's day, by registration and in the chain's order, for its closing
         {byRegistration,
          {"IdxGiornata", {"Cassa", "DataRegistrazione", "NumeroRegistrazione"}},
          {"IdxCatena", {"Cassa", "DataRegistrazione", "Progressivo"}}}});
    // A recorded closing is sealed the same way, chained to the desk's previous closing.
    t.append({"SigilliChiusure",
              {integer("Cassa"), integer("NumeroChiusura"), text("SigilloPrecedente", 64),
               text("Sigillo", 64), logical("SigillatoDopo"), integer("Versione")},
              {"Cassa", "NumeroChiusura"},
              {}});
    addCardTables(t);
    addCashTables(t);
    addAgencyTablesChanges(t);
    addPeriodClosingTables(t);
    return t;
}

QList<TableDef> buildWork()
{
    QList<TableDef> t;
    t.append({"MovimentiTmp",
              registrationKey() + QList<FieldDef>{text("Agente", 10), text("Zona", 4),
                                                  text("CausaleMastrino", 4), text("CausaleC", 4),
                                                  text("ImpR", 20), text("AliR", 10),
                                                  text("DescrizioneOperazione", 30)},
              {},
              {}});
    t.append(
        {"ColonneTmp",
         QList<FieldDef>{integer("Visualizzazione")} + registrationKey() +
             QList<FieldDef>{text("Colonna", 4), text("Polizza", 8), text("Quietanza", 10),
                             text("DescrizioneOperazione", 30), real("ColonnaEntrata"),
                             real("ColonnaUscita"), text("Spef", 1), text("CausaleMastrino", 4),
                             text("DsCol", 30), real("SaldoColonna")},
         {},
         {}});
    t.append({"FinanziarioTmp",
              QList<FieldDef>{autoInc("Riga")} + settlementRowFields("DataEC"),
              {},
              {}});
    t.append({"AssegniTmp", chequeFields() + QList<FieldDef>{autoInc("Riga")}, {}, {}});
    // The card total being settled is the drawer's too; in the books it is each terminal's row.
    TableDef drawer{
        "CassettoTmp",
        QList<FieldDef>{autoInc("Riga")} + settlementRowFields("DataEc") +
            QList<FieldDef>{real("CartaEuro")},
        {"Riga", "Cassa", "NumeroRegistrazione", "DataRegistrazione", "ABICAB", "NumeroCC"},
        {}};
    drawer.keyedOrder = false; // none of its fields is required
    t.append(drawer);
    t.append({"TitoliTmp",
              {text("Polizza", 8), text("Quietanza", 10), integer("Cassa"),
               integer("NumeroRegistrazione"), date("DataRegistrazione"), text("Ramo", 2),
               date("Scadenza"), text("Zona", 4), date("DataIncasso"), real("Premio"), real("Mora"),
               text("NumeroIP", 8), text("Cognome", 30), text("R23", 3), text("Esito", 1),
               text("Colonna", 4)},
              {},
              {{"IdxPolizza", {"Polizza"}}}});
    t.append({"PolizzeTmp",
              {autoInc("Riga"), text("Polizza", 8), text("Descrizione", 30), real("Importo")},
              {"Polizza", "Riga"},
              {}});
    QList<FieldDef> cards = cardPaymentFields();
    cards[3].type = FieldType::AutoInc; // Riga numbers the card list being typed
    t.append({"PagamentiCartaTmp", cards, {}, {}});
    t.append({"CogeTmp", cogeFields(), {}, {}});
    t.append({"RicercaCausaliCoge",
              {text("Codice", 3), text("Classe", 2), text("Descrizione", 30), text("DaAv1", 1),
               text("Conto1", 8), text("DsConto", 40)},
              {},
              {}});
    return t;
}

QString createSql(const Database &db, const TableDef &def)
{
    QStringList columns;
    columns << (db.driver() == Driver::Postgres
                    ? QStringLiteral("RecId bigint generated by default as identity primary key")
                    : QStringLiteral("RecId INTEGER PRIMARY KEY"));
    for (const FieldDef &f : def.fields) {
        QString column = f.name + QLatin1Char(' ') + db.columnType(f);
        if (def.keyedOrder && def.primaryKey.contains(f.name))
            column += QLatin1String(" NOT NULL");
        columns << column;
    }
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(def.name, columns.join(QLatin1String(", ")));
}

QString foldedExpression(const FieldDef &field)
{
    return (field.type == FieldType::Text ? QStringLiteral("lower(%1)")
                                          : QStringLiteral("CAST(%1 AS TEXT)"))
        .arg(field.name);
}

void createPrefixIndexes(Database &db, const TableDef &def)
{
    const bool pg = db.driver() == Driver::Postgres;
    for (const QString &name : def.prefixSearched) {
        const QString folded = foldedExpression(*def.field(name));
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1_%2_prefix ON %1 (%3)")
                    .arg(def.name, name,
                         pg ? QStringLiteral("(%1) COLLATE \"C\"").arg(folded) : folded));
    }
}

// The indexes that only speed reads up; an older table gets those it lacks.
void createSecondaryIndexes(Database &db, const TableDef &def)
{
    for (const IndexDef &idx : def.indexes)
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1_%2 ON %1 (%3)")
                    .arg(def.name, idx.name, idx.fields.join(QLatin1String(", "))));
    createPrefixIndexes(db, def);
}

void createIndexes(Database &db, const TableDef &def)
{
    if (!def.primaryKey.isEmpty())
        db.exec(QStringLiteral("CREATE UNIQUE INDEX %1_pk ON %1 (%2)")
                    .arg(def.name, def.primaryKey.join(QLatin1String(", "))));
    createSecondaryIndexes(db, def);
}

// The fields added to a layout after its table was made (the seals' version, a closing's chain
// head): an older table gets them empty, its rows left as they are.
void createMissingColumns(Database &db, const TableDef &def)
{
    QStringList columns;
    db.read(db.driver() == Driver::Sqlite
                ? QStringLiteral("SELECT name FROM pragma_table_info(?)")
                : QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                 "table_schema = current_schema() AND table_name = lower(?)"),
            {def.name}, [&](const QVariantList &row) { columns << row[0].toString(); });
    for (const FieldDef &field : def.fields)
        if (!columns.contains(field.name, Qt::CaseInsensitive))
            db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                        .arg(def.name, field.name, db.columnType(field)));
}

void create(Database &db, const TableDef &def)
{
    Transaction t(db);
    db.exec(createSql(db, def));
    createIndexes(db, def);
    t.commit();
}

// The texts a registration is searched by: its description and the payer of each of its bills.
const QList<std::pair<const char *, const char *>> &indexedTexts()
{
    static const QList<std::pair<const char *, const char *>> texts{
        {"Movimenti", "DescrizioneOperazione"}, {"Titoli", "Cognome"}};
    return texts;
}

// The trigram index of the registrations' texts. SQLite's trigram tokenizer folds the case of
// every letter; the UNINDEXED key takes the matches back to Movimenti.
void createTextIndex(Database &db)
{
    if (db.driver() == Driver::Postgres) {
        try {
            db.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"));
        } catch (const StoreError &) {
            return; // the search by text scans the desk's days instead
        }
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Movimenti_Descrizione_trgm ON "
                               "Movimenti USING gin (lower(DescrizioneOperazione) "
                               "gin_trgm_ops)"));
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS Titoli_Cognome_trgm ON Titoli USING "
                               "gin (lower(Cognome) gin_trgm_ops)"));
        return;
    }
    const QString index = QString::fromLatin1(Schema::TextIndex);
    Transaction t(db);
    const bool existed = db.tableExists(index);
    if (!existed)
        db.exec(QStringLiteral("CREATE VIRTUAL TABLE %1 USING fts5(Cassa UNINDEXED, "
                               "NumeroRegistrazione UNINDEXED, DataRegistrazione UNINDEXED, "
                               "Testo, tokenize = 'trigram')")
                    .arg(index));
    for (const auto &[table, column] : indexedTexts())
        db.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_%2 AFTER INSERT ON %2 WHEN "
                               "NEW.%3 <> '' BEGIN INSERT INTO %1 (Cassa, NumeroRegistrazione, "
                               "DataRegistrazione, Testo) VALUES (NEW.Cassa, "
                               "NEW.NumeroRegistrazione, NEW.DataRegistrazione, NEW.%3); END")
                    .arg(index, QLatin1String(table), QLatin1String(column)));
    const bool stale =
        db.readRow(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM %1) AND EXISTS (SELECT 1 FROM "
                                  "Movimenti)")
                       .arg(index))
            .value(0)
            .toBool();
    if (!existed || stale)
        Schema::rebuildTextIndex(db);
    t.commit();
}

} // namespace

namespace Schema {

bool hasTextIndex(Database &db)
{
    return db.driver() == Driver::Postgres ? db.functionExists(QStringLiteral("show_trgm"))
                                           : db.tableExists(QString::fromLatin1(TextIndex));
}

void rebuildTextIndex(Database &db)
{
    if (db.driver() != Driver::Sqlite)
        return;
    const QString index = QString::fromLatin1(TextIndex);
    db.write(QStringLiteral("DELETE FROM %1").arg(index));
    for (const auto &[table, column] : indexedTexts())
        db.write(QStringLiteral("INSERT INTO %1 (Cassa, NumeroRegistrazione, DataRegistrazione, "
                                "Testo) SELECT Cassa, NumeroRegistrazione, DataRegistrazione, %3 "
                                "FROM %2 WHERE %3 <> ''")
                     .arg(index, QLatin1String(table), QLatin1String(column)));
}

QString baseName(const QString &tableFile)
{
    const int dot = int(tableFile.lastIndexOf(QLatin1Char('.')));
    return dot < 0 ? tableFile : tableFile.left(dot);
}

const QList<TableDef> &sharedTables()
{
    static const QList<TableDef> tables = buildShared();
    return tables;
}

const QList<TableDef> &workTables()
{
    static const QList<TableDef> tables = buildWork();
    return tables;
}

const TableDef *find(const QString &tableFile)
{
    // Looked up by every cursor made and at every posting: each spelling is searched for once.
    thread_local QHash<QString, const TableDef *> found;
    if (const auto known = found.constFind(tableFile); known != found.constEnd())
        return *known;
    const QString name = baseName(tableFile);
    for (const auto *list : {&sharedTables(), &workTables()})
        for (const TableDef &def : *list)
            if (def.name.compare(name, Qt::CaseInsensitive) == 0)
                return *found.insert(tableFile, &def);
    return nullptr;
}

QString aliasOf(const QString &tableFile)
{
    const QString name = baseName(tableFile);
    for (const TableDef &def : workTables())
        if (def.name.compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(FondoDatLocale);
    return QString::fromLatin1(FondoDat);
}

QString foldedColumn(const Database &db, const FieldDef &field)
{
    const QString folded = foldedExpression(field);
    return db.driver() == Driver::Postgres ? folded + QLatin1String(" COLLATE \"C\"") : folded;
}

QString foldedText(const Database &db, const QString &text)
{
    if (db.driver() == Driver::Postgres)
        return text.toLower();
    // SQLite's lower() folds ASCII letters only.
    QString folded = text;
    for (QChar &c : folded)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return folded;
}

QString lettersFoldedColumn(const Database &db, const QString &column)
{
    // The books' connection on SQLite has desk_lower (Database.cpp); PostgreSQL's lower() follows
    // the books' locale.
    return (db.driver() == Driver::Postgres ? QStringLiteral("lower(%1)")
                                            : QStringLiteral("desk_lower(%1)"))
        .arg(column);
}

QString lettersFoldedText(const QString &text)
{
    return text.toLower();
}

void createMissing(Database &db, AliasKind kind)
{
    for (const TableDef &def : kind == AliasKind::Shared ? sharedTables() : workTables()) {
        if (!db.tableExists(def.name)) {
            create(db, def);
        } else {
            createMissingColumns(db, def);
            createSecondaryIndexes(db, def);
        }
    }
    if (kind == AliasKind::Shared) {
        createTextIndex(db);
        installPostingFunction(db);
    }
}

void recreate(Database &db, const TableDef &def)
{
    Transaction t(db);
    db.exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(def.name));
    db.exec(createSql(db, def));
    createIndexes(db, def);
    t.commit();
}

bool matchesLayout(Database &db, const TableDef &def)
{
    if (db.driver() != Driver::Sqlite)
        return false;
    QStringList expectedIndexes;
    if (!def.primaryKey.isEmpty())
        expectedIndexes << def.name + QStringLiteral("_pk");
    for (const IndexDef &idx : def.indexes)
        expectedIndexes << QStringLiteral("%1_%2").arg(def.name, idx.name);
    for (const QString &name : def.prefixSearched)
        expectedIndexes << QStringLiteral("%1_%2_prefix").arg(def.name, name);
    // SQLite keeps each table's CREATE statement as it was given.
    bool tableMatches = false;
    QStringList indexes;
    db.read(QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                           "WHERE lower(tbl_name) = lower(?) "
                           "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"),
            {def.name}, [&](const QVariantList &row) {
                if (row[0].toString() == QLatin1String("table"))
                    tableMatches = row[2].toString() == createSql(db, def);
                else if (row[0].toString() == QLatin1String("index"))
                    indexes << row[1].toString();
            });
    expectedIndexes.sort(Qt::CaseInsensitive);
    indexes.sort(Qt::CaseInsensitive);
    return tableMatches &&
           expectedIndexes.join(QLatin1Char('\n'))
                   .compare(indexes.join(QLatin1Char('\n')), Qt::CaseInsensitive) == 0;
}

void emptyOrRecreate(Database &db, const TableDef &def)
{
    if (!matchesLayout(db, def)) {
        recreate(db, def);
        return;
    }
    db.write(QStringLiteral("DELETE FROM %1").arg(def.name));
}

} // namespace Schema

} // namespace desk::store
