#include "PostingFunction.h"

#include "Database.h"
#include "Schema.h"

#include <QJsonValue>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace desk::store {

namespace {

// The insert of a table's rows from a jsonb array of objects, in their order: the key's fields
// from the function's own values, every other field from the row's object.
QString insertFromRows(const TableDef &def, const QStringList &keyValues, const QString &rows)
{
    QStringList fields, values = keyValues;
    for (const FieldDef &field : def.fields)
        fields << field.name;
    for (qsizetype i = keyValues.size(); i < def.fields.size(); ++i)
        values << QStringLiteral("r.") + def.fields[i].name;
    return QStringLiteral("  INSERT INTO %1 (%2) SELECT %3 FROM jsonb_array_elements(%4) WITH "
                          "ORDINALITY AS e(doc, n) CROSS JOIN LATERAL "
                          "jsonb_populate_record(NULL::%1, e.doc) AS r ORDER BY e.n;\n")
        .arg(def.name, fields.join(QLatin1String(", ")), values.join(QLatin1String(", ")), rows);
}

// A registration's rows of one table, under the key the function took.
QString registrationInsert(const QString &table)
{
    return insertFromRows(
        *Schema::find(table), {"p_desk", "v_number", "v_date"},
        QStringLiteral("COALESCE(p_rows -> '%1', '[]'::jsonb)").arg(table.toLower()));
}

// The desks' counters of the agency record: NumRegCassa1 is desk 1's.
QList<int> counterDesks()
{
    QList<int> desks;
    for (const FieldDef &field : Schema::find(QStringLiteral("IntestazioneAgenzia"))->fields) {
        bool isNumber = false;
        const int desk = field.name.mid(11).toInt(&isNumber);
        if (field.name.startsWith(QLatin1String("NumRegCassa")) && isNumber)
            desks << desk;
    }
    return desks;
}

QString desksList()
{
    QStringList desks;
    for (int desk : counterDesks())
        desks << QString::number(desk);
    return desks.join(QLatin1String(", "));
}

// The agency record's working dates: as suite::workingDate, desks 4 and 9 keep their own, every
// other desk uses DataDiLavoro.
const QStringList WorkingDateFields{QStringLiteral("DataDiLavoro"), QStringLiteral("DataCassa4"),
                                    QStringLiteral("DataCassa9")};

// The working date field of a desk (an SQL expression): the column itself, or its name quoted
// (to tell which desks share one); in brackets, so that PL/pgSQL reads its THEN as the case's.
QString workingDateOf(const QString &desk, bool named)
{
    QString cases;
    for (qsizetype i = 1; i < WorkingDateFields.size(); ++i)
        cases += QStringLiteral(" WHEN %1 THEN %2")
                     .arg(WorkingDateFields[i].mid(9),
                          named ? QLatin1Char('\'') + WorkingDateFields[i] + QLatin1Char('\'')
                                : WorkingDateFields[i]);
    const QString others =
        named ? QLatin1Char('\'') + WorkingDateFields[0] + QLatin1Char('\'') : WorkingDateFields[0];
    return QStringLiteral("(CASE %1%2 ELSE %3 END)").arg(desk, cases, others);
}

const QString NoAgencyRecord =
    QStringLiteral("    RAISE EXCEPTION 'Manca l''intestazione dell''agenzia (tabella "
                   "IntestazioneAgenzia).';\n");

// The number and the date a registration takes (v_number, v_date) under the lock of the agency
// record: one static statement for every desk, so the server plans it once per connection, each
// counter set to itself but the desk's own, moved on by one; the working date read in the same
// statement. Without a number (the carry-forward) the record is locked to read the date.
QString takeKeySql(const QString &takesNumber)
{
    QStringList sets, returned;
    for (int desk : counterDesks()) {
        const QString counter = QStringLiteral("NumRegCassa%1").arg(desk);
        sets << QStringLiteral("%1 = CASE WHEN p_desk = %2 THEN COALESCE(%1, 0) + 1 ELSE %1 END")
                    .arg(counter)
                    .arg(desk);
        returned << QStringLiteral("WHEN %1 THEN %2").arg(desk).arg(counter);
    }
    return QStringLiteral(
               "  IF p_desk IS NULL OR p_desk NOT IN (%3) THEN\n"
               "    RAISE EXCEPTION 'La cassa % non ha un contatore delle registrazioni.', "
               "p_desk;\n"
               "  END IF;\n"
               "  IF %5 THEN\n"
               "    UPDATE IntestazioneAgenzia SET %1 RETURNING CASE p_desk %2 END, %4 INTO "
               "v_number, v_date;\n"
               "    IF v_number IS NULL THEN\n"
               "  %6"
               "    END IF;\n"
               "  ELSE\n"
               "    v_number := 0;\n"
               "    SELECT %4 INTO v_date FROM IntestazioneAgenzia ORDER BY RecId LIMIT 1 FOR "
               "UPDATE;\n"
               "  END IF;\n"
               "  IF v_date IS NULL THEN\n"
               "    RAISE EXCEPTION 'La cassa % non ha una data di lavoro (tabella "
               "IntestazioneAgenzia).', p_desk;\n"
               "  END IF;\n")
        .arg(sets.join(QLatin1String(", ")), returned.join(QLatin1Char(' ')), desksList(),
             workingDateOf(QStringLiteral("p_desk"), false), takesNumber, NoAgencyRecord);
}

// Whether a desk's day (v_day) has registrations its recorded closings do not cover, as
// suite::openNextWorkingDay finds it: numbers grow with each posting.
const QString DayLeftOpen = QStringLiteral(
    "EXISTS (SELECT 1 FROM Movimenti m WHERE m.Cassa = v_desk AND m.DataRegistrazione = v_day AND "
    "(m.NumeroRegistrazione > (SELECT CASE WHEN COUNT(*) = 0 THEN NULL ELSE "
    "COALESCE(MAX(c.ARegistrazione), 0) END FROM Chiusure c WHERE c.Cassa = v_desk AND "
    "c.DataRegistrazione = v_day)) IS NOT FALSE)");

QString selectText(Database &db, const QString &sql)
{
    return db.readRow(sql).value(0).toString();
}

// A function of the books: the owner's rights (definer) only for those the workstations run; the
// search path fixed for all, so nothing the caller put on its own path runs in their place; run
// by nobody but the owner until granted.
void createFunction(Database &db, const QString &signature, const QString &returns,
                    const QString &language, bool definer, const QString &searchPath,
                    const QString &body)
{
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1 RETURNS %2 LANGUAGE %3 %4SET "
                           "search_path = %5 AS $body$\n%6$body$")
                .arg(signature, returns, language,
                     definer ? QStringLiteral("SECURITY DEFINER ") : QString(), searchPath, body));
    db.exec(QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM PUBLIC").arg(signature));
}

const QString SealRegistration = QStringLiteral("desk_seal_registration");

// The tables of seals, each signed as it is written.
constexpr const char *SealTables[] = {"SigilliRegistrazioni", "SigilliChiusure",
                                      "SigilliChiusurePeriodo"};

// The body of a function recording a closing in a table of closings: under the books' lock, the
// desk's next number only, the row written (then what is checked of it), sealed after the desk's
// last closing there with its signature, and what else it leaves.
QString recordClosingBody(const QString &closings, const QString &seals, const QString &checked,
                          const QString &after)
{
    return QStringLiteral(
               "DECLARE\n"
               "  v_previous text;\n"
               "  v_seal text;\n"
               "BEGIN\n"
               "  PERFORM %1();\n"
               "  IF p_number IS DISTINCT FROM (SELECT COALESCE(MAX(NumeroChiusura), 0) + 1 FROM "
               "%2 WHERE Cassa = p_desk) THEN\n"
               "    RAISE EXCEPTION 'La chiusura n. % non è la prossima della cassa %.', "
               "p_number, p_desk;\n"
               "  END IF;\n"
               "%3"
               "%4"
               "  SELECT Sigillo INTO v_previous FROM %5 WHERE Cassa = p_desk AND "
               "NumeroChiusura < p_number ORDER BY NumeroChiusura DESC LIMIT 1;\n"
               "  v_seal := encode(sha256(convert_to(COALESCE(v_previous, '') || E'\\n' || "
               "'Sigillo|%9|' || p_number || E'|0\\n' || p_seal, 'UTF8')), 'hex');\n"
               "  INSERT INTO %5 (Cassa, NumeroChiusura, SigilloPrecedente, Sigillo, "
               "SigillatoDopo, Versione, Firma, VersioneFirma) VALUES (p_desk, p_number, "
               "v_previous, v_seal, false, %9, %6(v_seal, %7), %7);\n"
               "%8"
               "  RETURN p_number;\n"
               "END\n")
        .arg(QLatin1String(LockFunction), closings,
             insertFromRows(*Schema::find(closings), {"p_desk", "p_number"},
                            QStringLiteral("jsonb_build_array(p_row)")),
             checked, seals, QLatin1String(SignatureFunction))
        .arg(SignatureVersion)
        .arg(after)
        .arg(ClosingSealVersion);
}

// The text a registration's rows are sealed with, from their lines past the key (a jsonb array
// of [table, text] in the seal's order): each row's table and key, then its line, a line break.
QString sealedLines(const QString &desk, const QString &lines)
{
    return QStringLiteral("(SELECT COALESCE(string_agg((s.line ->> 0) || '|' || %1 || '|' || "
                          "v_number || '|' || to_char(v_date, 'YYYY-MM-DD') || (s.line ->> 1) || "
                          "E'\\n', '' ORDER BY s.n), '') FROM jsonb_array_elements(%2) WITH "
                          "ORDINALITY AS s(line, n))")
        .arg(desk, lines);
}

} // namespace

const QStringList &postedTables()
{
    static const QStringList tables{QStringLiteral("Movimenti"), QStringLiteral("Colonne"),
                                    QStringLiteral("Titoli"),    QStringLiteral("Finanziario"),
                                    QStringLiteral("Assegni"),   QStringLiteral("PagamentiCarta")};
    return tables;
}

const QStringList &workstationFunctions()
{
    static const QStringList functions{
        QStringLiteral("%1(p_desk integer, p_take_number boolean, p_rows jsonb, p_seal jsonb, "
                       "p_cash_rules text, OUT v_number integer, OUT v_date date, OUT "
                       "v_cash_rules_changed boolean)")
            .arg(PostingFunction),
        QStringLiteral("%1(p_desk integer, p_original integer, p_rows jsonb, p_seal jsonb, OUT "
                       "v_number integer, OUT v_date date)")
            .arg(ReversalFunction),
        QStringLiteral("%1(p_desk integer, p_number integer, p_row jsonb, p_seal text)")
            .arg(ClosingFunction),
        QStringLiteral("%1(p_row jsonb, p_seal text)").arg(LedgerFunction),
        QStringLiteral("%1()").arg(LockFunction),
        QStringLiteral("%1(p_desk integer, p_date date)").arg(NextDayFunction),
        QStringLiteral("%1(p_desk integer, p_number integer, p_row jsonb, p_seal text)")
            .arg(PeriodClosingFunction),
        QStringLiteral("%1()").arg(CashRulesFunction)};
    return functions;
}

const QStringList &ownerFunctions()
{
    static const QStringList functions{
        QStringLiteral("%1(p_seal text, p_version integer)").arg(SignatureFunction),
        SealRegistration +
            QStringLiteral("(p_desk integer, p_number integer, p_date date, p_text text)")};
    return functions;
}

void installPostingFunction(Database &db)
{
    if (db.driver() != Driver::Postgres)
        return;
    // pgcrypto (a trusted extension, shipped with the server) gives the HMAC and the key's bytes.
    db.exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pgcrypto"));
    const QString crypto = selectText(
        db, QStringLiteral("SELECT quote_ident(n.nspname) FROM pg_extension e JOIN pg_namespace "
                           "n ON n.oid = e.extnamespace WHERE e.extname = 'pgcrypto'"));
    const QString books = selectText(db, QStringLiteral("SELECT quote_ident(current_schema())"));
    const QString searchPath = books + QStringLiteral(", pg_temp");
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (Versione integer PRIMARY KEY, Chiave "
                           "bytea NOT NULL)")
                .arg(SignatureKeyTable));
    db.exec(QStringLiteral("REVOKE ALL ON TABLE %1 FROM PUBLIC").arg(SignatureKeyTable));
    db.exec(QStringLiteral("INSERT INTO %1 (Versione, Chiave) SELECT %2, %3.gen_random_bytes(32) "
                           "WHERE NOT EXISTS (SELECT 1 FROM %1 WHERE Versione = %2)")
                .arg(SignatureKeyTable)
                .arg(SignatureVersion)
                .arg(crypto));
    for (const char *seals : SealTables)
        db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN IF NOT EXISTS Firma varchar(64), ADD "
                               "COLUMN IF NOT EXISTS VersioneFirma integer")
                    .arg(QLatin1String(seals)));
    // The date was an argument once: the working date is now taken under the lock, with the number.
    db.exec(QStringLiteral("DROP FUNCTION IF EXISTS %1(integer, date, boolean, jsonb, jsonb)")
                .arg(QLatin1String(PostingFunction)));
    // Then it took no version of the cash rules.
    db.exec(QStringLiteral("DROP FUNCTION IF EXISTS %1(integer, boolean, jsonb, jsonb)")
                .arg(QLatin1String(PostingFunction)));
    // Each row as its text, the rows in the order of their texts: the same rules give the same
    // version whatever order they were written in.
    createFunction(db, workstationFunctions()[7], QStringLiteral("text"), QStringLiteral("sql"),
                   true, searchPath,
                   QStringLiteral("SELECT md5(COALESCE((SELECT string_agg(r::text, E'\\n' ORDER "
                                  "BY r::text) FROM RegoleContante r), '') || E'\\f' || "
                                  "COALESCE((SELECT string_agg(b::text, E'\\n' ORDER BY b::text) "
                                  "FROM RamiContante b), ''))\n"));

    createFunction(db, ownerFunctions()[0], QStringLiteral("text"), QStringLiteral("sql"), false,
                   searchPath,
                   QStringLiteral("SELECT CASE p_version WHEN 1 THEN encode(%1.hmac(convert_to("
                                  "p_seal, 'UTF8'), k.Chiave, 'sha256'), 'hex') END FROM %2 k "
                                  "WHERE k.Versione = p_version\n")
                       .arg(crypto, QLatin1String(SignatureKeyTable)));
    // The seal is the one RegistrationSeal computes (version 2): SHA-256 over the previous seal,
    // a line break, the seal's own line (version, place in the chain, not sealed later) and the
    // text sealed (each row's line, sealedLines); its signature is written with it.
    createFunction(
        db, ownerFunctions()[1], QStringLiteral("void"), QStringLiteral("plpgsql"), false,
        searchPath,
        QStringLiteral(
            "DECLARE\n"
            "  v_sequence integer;\n"
            "  v_previous text;\n"
            "  v_seal text;\n"
            "BEGIN\n"
            "  SELECT Progressivo, Sigillo INTO v_sequence, v_previous FROM "
            "SigilliRegistrazioni WHERE Cassa = p_desk ORDER BY Progressivo DESC LIMIT 1;\n"
            "  v_sequence := COALESCE(v_sequence, 0) + 1;\n"
            "  v_seal := encode(sha256(convert_to(COALESCE(v_previous, '') || E'\\n' || "
            "'Sigillo|2|' || v_sequence || E'|0\\n' || p_text, 'UTF8')), 'hex');\n"
            "  INSERT INTO SigilliRegistrazioni (Cassa, Progressivo, NumeroRegistrazione, "
            "DataRegistrazione, SigilloPrecedente, Sigillo, SigillatoDopo, Versione, Firma, "
            "VersioneFirma) VALUES (p_desk, v_sequence, p_number, p_date, v_previous, v_seal, "
            "false, 2, %1(v_seal, %2), %2);\n"
            "END\n")
            .arg(QLatin1String(SignatureFunction))
            .arg(SignatureVersion));

    QString inserts;
    for (const QString &table : postedTables())
        inserts += registrationInsert(table);
    createFunction(db, workstationFunctions()[0], QStringLiteral("record"),
                   QStringLiteral("plpgsql"), true, searchPath,
                   QStringLiteral("BEGIN\n"
                                  "  v_cash_rules_changed := false;\n"
                                  "  IF p_cash_rules IS NOT NULL THEN\n"
                                  "    IF p_cash_rules IS DISTINCT FROM %5() THEN\n"
                                  "      v_cash_rules_changed := true;\n"
                                  "      RETURN;\n"
                                  "    END IF;\n"
                                  "  END IF;\n"
                                  "%1"
                                  "%2"
                                  "  PERFORM %3(p_desk, v_number, v_date, %4);\n"
                                  "END\n")
                       .arg(takeKeySql(QStringLiteral("p_take_number")), inserts, SealRegistration,
                            sealedLines(QStringLiteral("p_desk"), QStringLiteral("p_seal")),
                            QLatin1String(CashRulesFunction)));
    // A reversal stays on its original's day, the desk's working date: the original is marked
    // on the date the reversal took.
    createFunction(
        db, workstationFunctions()[1], QStringLiteral("record"), QStringLiteral("plpgsql"), true,
        searchPath,
        QStringLiteral("DECLARE\n"
                       "  v_marked integer;\n"
                       "BEGIN\n"
                       "%1"
                       "%2"
                       "  IF NOT EXISTS (SELECT 1 FROM Movimenti WHERE Cassa = p_desk AND "
                       "NumeroRegistrazione = v_number AND DataRegistrazione = v_date AND "
                       "Storno) THEN\n"
                       "    RAISE EXCEPTION 'Lo storno non ha la testata di uno storno.';\n"
                       "  END IF;\n"
                       "  UPDATE Movimenti SET Stornato = true WHERE Cassa = p_desk AND "
                       "NumeroRegistrazione = p_original AND DataRegistrazione = v_date AND "
                       "p_original <> 0 AND NOT COALESCE(Storno, false) AND NOT "
                       "COALESCE(Stornato, false);\n"
                       "  GET DIAGNOSTICS v_marked = ROW_COUNT;\n"
                       "  IF v_marked <> 1 THEN\n"
                       "    RAISE EXCEPTION 'La registrazione n. % non è più nei movimenti.', "
                       "p_original;\n"
                       "  END IF;\n"
                       "  PERFORM %3(p_desk, v_number, v_date, %4);\n"
                       "END\n")
            .arg(takeKeySql(QStringLiteral("true")),
                 inserts + registrationInsert(QStringLiteral("Coge")), SealRegistration,
                 sealedLines(QStringLiteral("p_desk"), QStringLiteral("p_seal"))));
    createFunction(db, workstationFunctions()[4], QStringLiteral("void"), QStringLiteral("plpgsql"),
                   true, searchPath,
                   QStringLiteral("BEGIN\n"
                                  "  PERFORM 1 FROM IntestazioneAgenzia ORDER BY RecId LIMIT 1 "
                                  "FOR UPDATE;\n"
                                  "END\n"));
    // A closing's seal as ClosingSeal computes it (ClosingSealVersion): over the previous
    // closing's seal, the seal's own line (its number, not sealed later) and the row's line; and
    // the link it leaves in the registrations' chain, as sealClosingTaken makes it.
    createFunction(
        db, workstationFunctions()[2], QStringLiteral("integer"), QStringLiteral("plpgsql"), true,
        searchPath,
        recordClosingBody(
            QStringLiteral("Chiusure"), QStringLiteral("SigilliChiusure"), QString(),
            QStringLiteral("  PERFORM %1(p_desk, -p_number, (SELECT DataRegistrazione FROM "
                           "Chiusure WHERE Cassa = p_desk AND NumeroChiusura = p_number), "
                           "'Chiusure' || E'\\t' || p_number || E'\\n');\n")
                .arg(SealRegistration)));
    // A month's or a year's closing, in its own chain: at most one of each period per desk.
    createFunction(
        db, workstationFunctions()[6], QStringLiteral("integer"), QStringLiteral("plpgsql"), true,
        searchPath,
        recordClosingBody(
            QStringLiteral("ChiusurePeriodo"), QStringLiteral("SigilliChiusurePeriodo"),
            QStringLiteral("  IF (SELECT COUNT(*) FROM ChiusurePeriodo c JOIN ChiusurePeriodo n "
                           "ON n.Cassa = c.Cassa AND n.Periodo = c.Periodo AND n.DataInizio = "
                           "c.DataInizio WHERE n.Cassa = p_desk AND n.NumeroChiusura = p_number) "
                           "<> 1 THEN\n"
                           "    RAISE EXCEPTION 'Il periodo della chiusura n. % è già chiuso per "
                           "la cassa %.', p_number, p_desk;\n"
                           "  END IF;\n"),
            QStringLiteral("  PERFORM %1(p_desk, -(%2 + p_number), (SELECT DataFine FROM "
                           "ChiusurePeriodo WHERE Cassa = p_desk AND NumeroChiusura = p_number), "
                           "'ChiusurePeriodo' || E'\\t' || p_number || E'\\n');\n")
                .arg(SealRegistration)
                .arg(PeriodClosingLinks)));
    // The entry is written after its registration was sealed: its own link at the end of the
    // desk's chain, as sealLedgerEntry makes it.
    createFunction(
        db, workstationFunctions()[3], QStringLiteral("void"), QStringLiteral("plpgsql"), true,
        searchPath,
        QStringLiteral("DECLARE\n"
                       "  v_desk integer;\n"
                       "  v_number integer;\n"
                       "  v_date date;\n"
                       "BEGIN\n"
                       "  SELECT r.Cassa, r.NumeroRegistrazione, r.DataRegistrazione INTO v_desk, "
                       "v_number, v_date FROM jsonb_populate_record(NULL::Coge, p_row) AS r;\n"
                       "  IF NOT EXISTS (SELECT 1 FROM Movimenti m WHERE m.Cassa = v_desk AND "
                       "m.NumeroRegistrazione = v_number AND m.DataRegistrazione = v_date) THEN\n"
                       "    RAISE EXCEPTION 'La scrittura contabile non è di una "
                       "registrazione dei movimenti.';\n"
                       "  END IF;\n"
                       "%1"
                       "  PERFORM %2(v_desk, v_number, v_date, %3);\n"
                       "END\n")
            .arg(insertFromRows(*Schema::find(QStringLiteral("Coge")), {},
                                QStringLiteral("jsonb_build_array(p_row)")),
                 SealRegistration,
                 sealedLines(QStringLiteral("v_desk"),
                             QStringLiteral("jsonb_build_array(jsonb_build_array('Coge', "
                                            "p_seal))"))));
    // As suite::openNextWorkingDay: under the lock the postings take, a later date only, and
    // only once every desk sharing the working date has its day closed.
    QStringList moves;
    for (const QString &field : WorkingDateFields)
        moves << QStringLiteral("%1 = CASE WHEN %2 = '%1' THEN p_date ELSE %1 END")
                     .arg(field, workingDateOf(QStringLiteral("p_desk"), true));
    createFunction(
        db, workstationFunctions()[5], QStringLiteral("void"), QStringLiteral("plpgsql"), true,
        searchPath,
        QStringLiteral(
            "DECLARE\n"
            "  v_day date;\n"
            "  v_desk integer;\n"
            "BEGIN\n"
            "  IF p_desk IS NULL OR p_desk NOT IN (%1) THEN\n"
            "    RAISE EXCEPTION 'La cassa % non è una cassa dell''agenzia.', p_desk;\n"
            "  END IF;\n"
            "  SELECT %2 INTO v_day FROM IntestazioneAgenzia ORDER BY RecId LIMIT 1 FOR UPDATE;\n"
            "  IF NOT FOUND THEN\n"
            "%3"
            "  END IF;\n"
            "  IF p_date IS NULL OR p_date <= v_day THEN\n"
            "    RAISE EXCEPTION 'La nuova giornata deve venire dopo il %, la data di lavoro "
            "della cassa %.', to_char(v_day, 'DD/MM/YYYY'), p_desk;\n"
            "  END IF;\n"
            "  FOREACH v_desk IN ARRAY ARRAY[%1] LOOP\n"
            "    IF v_day IS NOT NULL AND %4 = %5 AND %6 THEN\n"
            "      RAISE EXCEPTION 'La cassa % ha registrazioni del % dopo l''ultima chiusura.', "
            "v_desk, to_char(v_day, 'DD/MM/YYYY');\n"
            "    END IF;\n"
            "  END LOOP;\n"
            "  UPDATE IntestazioneAgenzia SET %7;\n"
            "END\n")
            .arg(desksList(), workingDateOf(QStringLiteral("p_desk"), false), NoAgencyRecord,
                 workingDateOf(QStringLiteral("v_desk"), true),
                 workingDateOf(QStringLiteral("p_desk"), true), DayLeftOpen,
                 moves.join(QLatin1String(", "))));
    signUnsignedSeals(db);
}

int signUnsignedSeals(Database &db)
{
    if (db.driver() != Driver::Postgres)
        return 0;
    int signed_ = 0;
    for (const char *seals : SealTables) {
        signed_ += db.write(QStringLiteral("UPDATE %1 SET Firma = %2(Sigillo, %3), "
                                           "VersioneFirma = %3 WHERE Firma IS NULL")
                                .arg(QLatin1String(seals), QLatin1String(SignatureFunction))
                                .arg(SignatureVersion));
    }
    return signed_;
}

void grantWorkstationRole(Database &db, const QString &role)
{
    Transaction transaction(db);
    const QString books = selectText(db, QStringLiteral("SELECT quote_ident(current_schema())"));
    db.exec(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(books, role));
    for (const TableDef &def : Schema::sharedTables()) {
        db.exec(QStringLiteral("REVOKE ALL ON TABLE %1 FROM PUBLIC, %2").arg(def.name, role));
        db.exec(QStringLiteral("GRANT SELECT ON TABLE %1 TO %2").arg(def.name, role));
    }
    db.exec(QStringLiteral("REVOKE ALL ON TABLE %1 FROM PUBLIC, %2").arg(SignatureKeyTable, role));
    for (const QString &function : ownerFunctions())
        db.exec(QStringLiteral("REVOKE ALL ON FUNCTION %1 FROM PUBLIC, %2").arg(function, role));
    for (const QString &function : workstationFunctions())
        db.exec(QStringLiteral("GRANT EXECUTE ON FUNCTION %1 TO %2").arg(function, role));
    transaction.commit();
}

QJsonObject storedRowJson(const TableDef &def, const QVariantList &storedRow, int first)
{
    QJsonObject row;
    for (int i = first; i < storedRow.size(); ++i) {
        const QVariant &stored = storedRow[i];
        QJsonValue value;
        if (stored.isNull() || !stored.isValid())
            value = QJsonValue::Null;
        else if (stored.typeId() == QMetaType::QDate)
            value = stored.toDate().toString(Qt::ISODate);
        else if (stored.typeId() == QMetaType::QTime)
            value = stored.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
        else
            value = QJsonValue::fromVariant(stored);
        row.insert(def.fields[i].name.toLower(), value);
    }
    return row;
}

QVariantList callBooksFunction(Database &db, const char *function, const QVariantList &arguments)
{
    QStringList marks;
    for (qsizetype i = 0; i < arguments.size(); ++i)
        marks << QStringLiteral("?");
    QVariantList values;
    // Outside a transaction of the caller's the call is its own, and commits as it ends.
    db.writeCommitting(QStringLiteral("SELECT * FROM %1(%2)")
                           .arg(QLatin1String(function), marks.join(QLatin1String(", "))),
                       arguments, QLatin1String(function),
                       [&values](const QVariantList &row) { values = row; });
    return values;
}

} // namespace desk::store
