#include "PostingFunction.h"

#include "Database.h"
#include "Schema.h"

namespace desk::store {

namespace {

// The key comes from the function's own arguments; every other field from the row's object.
QString insertFromRows(const TableDef &def)
{
    QStringList fields, values;
    for (int i = 3; i < def.fields.size(); ++i) {
        fields << def.fields[i].name;
        values << QStringLiteral("r.") + def.fields[i].name;
    }
    return QStringLiteral(
               "INSERT INTO %1 (Cassa, NumeroRegistrazione, DataRegistrazione, %2) "
               "SELECT p_desk, v_number, v_date, %3 FROM jsonb_array_elements(COALESCE(p_rows "
               "-> '%4', '[]'::jsonb)) WITH ORDINALITY AS e(doc, n) CROSS JOIN LATERAL "
               "jsonb_populate_record(NULL::%1, e.doc) AS r ORDER BY e.n;\n")
        .arg(def.name, fields.join(QLatin1String(", ")), values.join(QLatin1String(", ")),
             def.name.toLower());
}

} // namespace

const QStringList &PostedTables()
{
    static const QStringList tables{QStringLiteral("Movimenti"), QStringLiteral("Colonne"),
                                    QStringLiteral("Titoli"), QStringLiteral("Finanziario"),
                                    QStringLiteral("Assegni")};
    return tables;
}

void InstallPostingFunction(Database &db)
{
    if (db.driver() != Driver::Postgres)
        return;
    QString inserts;
    for (const QString &table : PostedTables())
        inserts += insertFromRows(*Schema::find(table));
    // The seal is the one RegistrationSeal computes (version 2): SHA-256 over the previous seal,
    // a line break, the seal's own line (version, place in the chain, not sealed later) and each
    // row's line (table, key, the line's text past the key, a line break).
    // The date was an argument once: the working date is now taken under the lock, with the number.
    db.exec(QStringLiteral("DROP FUNCTION IF EXISTS %1(integer, date, boolean, jsonb, jsonb)")
                .arg(QLatin1String(PostingFunction)));
    db.exec(QStringLiteral(
                "CREATE OR REPLACE FUNCTION %1(p_desk integer, p_take_number boolean, p_rows "
                "jsonb, p_seal jsonb, OUT v_number integer, OUT v_date date) LANGUAGE plpgsql AS "
                "$body$\n"
                "DECLARE\n"
                "  v_counter text := 'numregcassa' || p_desk;\n"
                // as suite::WorkingDate: desks 4 and 9 have their own working dates
                "  v_date_field text := CASE p_desk WHEN 4 THEN 'datacassa4' WHEN 9 THEN "
                "'datacassa9' ELSE 'datadilavoro' END;\n"
                "  v_sequence integer;\n"
                "  v_previous text;\n"
                "  v_text text;\n"
                "BEGIN\n"
                "  v_number := 0;\n"
                "  IF p_take_number THEN\n"
                "    EXECUTE format('UPDATE IntestazioneAgenzia SET %I = COALESCE(%I, 0) + 1 "
                "RETURNING %I, %I', v_counter, v_counter, v_counter, v_date_field) INTO v_number, "
                "v_date;\n"
                "    IF v_number IS NULL THEN\n"
                "      RAISE EXCEPTION 'Manca l''intestazione dell''agenzia (tabella "
                "IntestazioneAgenzia).';\n"
                "    END IF;\n"
                "  ELSE\n"
                "    EXECUTE format('SELECT %I FROM IntestazioneAgenzia ORDER BY RecId LIMIT 1 FOR "
                "UPDATE', v_date_field) INTO v_date;\n"
                "  END IF;\n"
                "  IF v_date IS NULL THEN\n"
                "    RAISE EXCEPTION 'La cassa % non ha una data di lavoro (tabella "
                "IntestazioneAgenzia).', p_desk;\n"
                "  END IF;\n"
                "%2"
                "  SELECT Progressivo, Sigillo INTO v_sequence, v_previous FROM "
                "SigilliRegistrazioni WHERE Cassa = p_desk ORDER BY Progressivo DESC LIMIT 1;\n"
                "  SELECT string_agg((s.line ->> 0) || '|' || p_desk || '|' || v_number || '|' "
                "|| to_char(v_date, 'YYYY-MM-DD') || (s.line ->> 1) || E'\\n', '' ORDER BY s.n) "
                "INTO v_text FROM jsonb_array_elements(p_seal) WITH ORDINALITY AS s(line, n);\n"
                "  INSERT INTO SigilliRegistrazioni (Cassa, Progressivo, NumeroRegistrazione, "
                "DataRegistrazione, SigilloPrecedente, Sigillo, SigillatoDopo, Versione) VALUES "
                "(p_desk, COALESCE(v_sequence, 0) + 1, v_number, v_date, v_previous, "
                "encode(sha256(convert_to(COALESCE(v_previous, '') || E'\\n' || 'Sigillo|2|' || "
                "(COALESCE(v_sequence, 0) + 1) || E'|0\\n' || COALESCE(v_text, ''), 'UTF8')), "
                "'hex'), false, 2);\n"
                "END\n"
                "$body$")
                .arg(QLatin1String(PostingFunction), inserts));
}

} // namespace desk::store
