// The table store on both engines: every case runs on SQLite and, when the test script started a
// server, on PostgreSQL.

#include "runtime/store/Database.h"
#include "runtime/store/Query.h"
#include "runtime/store/StoreError.h"
#include "runtime/store/Table.h"
#include "tests/support/EngineOutage.h"
#include "tests/support/TempAliases.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <memory>

using namespace desk::store;
using desk::test::EngineOutage;
using desk::test::TempAliases;

// How the engine of the books goes away, for the case of its coming back.
enum class Outage { PostingTriedWhileAway, IdleWhileAway, MidPosting };
// QTest carries the cells of a data table by meta type, so the enum has to be registered before
// addColumn and QFETCH can use it in postsAgainOnceTheEngineIsBack. The macro belongs at global
// scope, after the enum's definition.
Q_DECLARE_METATYPE(Outage)

class StoreTest : public QObject
{
    Q_OBJECT
public:
    // The engine is fixed for the object's whole life: main builds one object per engine and runs
    // the same slots on both.
    explicit StoreTest(TempAliases::Engine engine) : m_engine(engine) {}

private:
    TempAliases::Engine m_engine;
    // Made afresh by init and released by cleanup, so it belongs to one run of one case. It stays
    // null when init skips for want of a server.
    std::unique_ptr<TempAliases> m_aliases;

    // The withholding of 1.5 is positive on purpose of the rule: a row made here passes both the
    // check and the trigger that refuse values below zero.
    void addAgent(int code, const QString &name)
    {
        m_aliases->insert("Produttori",
                          {{"Codice", code}, {"Nominativo", name}, {"Ritenuta", 1.5}});
    }

    // Counts in the database and not in a cursor, so a row still pending in a Table's buffer is
    // not included. That is how refusedWriteIsToldAsRefused tells an unsaved row from a stored
    // one.
    int agentRows()
    {
        Query count(FondoDat, "Select Count(*) as N from Produttori");
        count.open();
        return count.integer("N");
    }

    // A negative withholding refused by a CHECK constraint: PostgreSQL adds one to a table,
    // SQLite takes it only in the table's definition.
    void addWithholdingCheck()
    {
        Database &db = Database::of(FondoDat);
        if (db.driver() == Driver::Postgres) {
            db.exec(
                "ALTER TABLE Produttori ADD CONSTRAINT RitenutaNonNegativa CHECK (Ritenuta >= 0)");
            return;
        }
        // SQLite keeps the text of each CREATE TABLE in sqlite_master. The constraint is added by
        // reading that text, editing it, and making the table again from it.
        QSqlQuery q(db.connection());
        QVERIFY(
            q.exec("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = 'Produttori'"));
        QVERIFY(q.next());
        QString create = q.value(0).toString();
        // The last closing parenthesis ends the column list, so the constraint goes just before
        // it: "CREATE TABLE T (A INTEGER)" would become "CREATE TABLE T (A INTEGER, CHECK
        // (Ritenuta >= 0))".
        create.insert(create.lastIndexOf(')'), ", CHECK (Ritenuta >= 0)");
        // The read of sqlite_master must be over first: SQLite refuses to drop a table while a
        // SELECT is still active on the same connection.
        q.finish();
        // The rows go with the table, and so do indexes made by separate statements, since only
        // the table's own definition is run again. Call this before the case stores any agent.
        db.exec("DROP TABLE Produttori");
        db.exec(create);
    }

    // The same rule kept by a trigger that raises an error.
    void addWithholdingTrigger()
    {
        Database &db = Database::of(FondoDat);
        if (db.driver() == Driver::Postgres) {
            // A BEFORE trigger must return NEW for the insert to go on; returning null would make
            // PostgreSQL skip the row without an error. A value of -1.0 raises the exception, 1.5
            // passes through.
            db.exec("CREATE FUNCTION RitenutaNonNegativa() RETURNS trigger LANGUAGE plpgsql AS $$ "
                    "BEGIN IF NEW.Ritenuta < 0 THEN RAISE EXCEPTION 'ritenuta negativa'; END IF; "
                    "RETURN NEW; END $$");
            db.exec("CREATE TRIGGER RitenutaNonNegativa BEFORE INSERT ON Produttori "
                    "FOR EACH ROW EXECUTE FUNCTION RitenutaNonNegativa()");
        } else {
            // SQLite needs no function: the WHEN clause picks the negative rows and RAISE(ABORT)
            // undoes the statement while leaving an open transaction open.
            db.exec("CREATE TRIGGER RitenutaNonNegativa BEFORE INSERT ON Produttori "
                    "WHEN NEW.Ritenuta < 0 BEGIN SELECT RAISE(ABORT, 'ritenuta negativa'); END");
        }
    }

private Q_SLOTS:
    // QTest calls this before each case, and before each row of a case that has a data table, so
    // two rows of the same table never share stored records.
    void init()
    {
        if (m_engine == TempAliases::Engine::Postgres && !TempAliases::postgresAvailable())
            QSKIP("PostgreSQL: nessun server di prova disponibile, casi saltati");
        m_aliases = std::make_unique<TempAliases>(m_engine);
    }
    // Done here and not at the end of the cases because a failed QVERIFY or QCOMPARE returns from
    // the case at once. The cursors are locals of the cases, so they are gone before the aliases
    // they read.
    void cleanup() { m_aliases.reset(); }

    // Follows one cursor through Inactive, Browse, Insert and Edit and back. The same edit() call
    // gives Insert on the empty table and Edit once a row exists.
    void statesAndRecordBuffer()
    {
        Table t(FondoDat, "Produttori.DB");
        QCOMPARE(t.state(), Table::State::Inactive);
        t.open();
        QCOMPARE(t.state(), Table::State::Browse);
        QVERIFY(t.isEmpty());
        t.edit(); // editing an empty table inserts
        QCOMPARE(t.state(), Table::State::Insert);
        t.setValue("Codice", 7);
        t.setValue("Nominativo", "ROSSI");
        QVERIFY(t.post());
        QCOMPARE(t.state(), Table::State::Browse);
        t.edit();
        QCOMPARE(t.state(), Table::State::Edit);
        t.setValue("Nominativo", "VERDI");
        // VERDI was only in the record buffer, so cancel brings ROSSI back and the count stays at
        // 1.
        t.cancel();
        QCOMPARE(t.fieldByName("Nominativo").asString(), QString("ROSSI"));
        QCOMPARE(t.recordCount(), 1);
        t.close();
        QCOMPARE(t.state(), Table::State::Inactive);
    }

    // Reads a new row twice: first with nothing set, where text, number and integer give an empty
    // string, 0.0 and 0, then after a round trip through the engine with typed values.
    void emptyFieldsReadAsBlankOrZero()
    {
        Table t(FondoDat, "Movimenti.db");
        t.open();
        t.append();
        QCOMPARE(t.fieldByName("Agente").asString(), QString());
        QCOMPARE(t.fieldByName("TotaleOperazione").asFloat(), 0.0);
        QCOMPARE(t.fieldByName("Cassa").asInteger(), 0);
        t.setValue("Cassa", 1);
        t.setValue("NumeroRegistrazione", 1);
        t.setValue("DataRegistrazione", QDate(2024, 12, 14));
        t.setValue("OraOperazione", QDateTime(QDate(2024, 12, 14), QTime(9, 5, 7)));
        t.setValue("Storno", false);
        QVERIFY(t.post());
        // Closing and opening again makes the next reads come from the database. Without it the
        // comparisons could be met by values left in the buffer.
        t.close();
        t.open();
        QCOMPARE(t.fieldByName("DataRegistrazione").asDate(), QDate(2024, 12, 14));
        QCOMPARE(t.fieldByName("OraOperazione").asTime(), QTime(9, 5, 7));
        QCOMPARE(t.fieldByName("Storno").asBoolean(), false);
        // Agente was never set, so it is stored as null; asString above turned that null into an
        // empty string, and only isNull tells the two apart.
        QVERIFY(t.fieldByName("Agente").isNull());
    }

    void refusedPostLeavesRowInEdit_data()
    {
        QTest::addColumn<bool>("throwAbort");
        QTest::newRow("returns false") << false;
        QTest::newRow("silent abort") << true;
    }
    // The hook refuses in two ways, by returning false or by throwing SilentAbort. Both must end
    // the same: post() returns false, no exception reaches the caller, and the row stays in
    // Insert.
    void refusedPostLeavesRowInEdit()
    {
        QFETCH(bool, throwAbort);
        Table t(FondoDatLocale, "ColonneTmp.DB");
        t.beforePost = [&](Table &) -> bool {
            if (throwAbort)
                throw SilentAbort();
            return false;
        };
        t.open();
        t.append();
        t.setValue("Colonna", "AGEN");
        QVERIFY(!t.post());
        QCOMPARE(t.state(), Table::State::Insert);
        // With the hook gone the same pending row is posted without another append, which shows
        // the refusal left the buffer as it was.
        t.beforePost = nullptr;
        QVERIFY(t.post());
        QCOMPARE(t.recordCount(), 1);
    }

    void fieldNamesIgnoreCase()
    {
        Table t(FondoDat, "Movimenti.db");
        t.open();
        t.append();
        t.setValue("ZOna", "Z1");
        t.setValue("causalemastrino", "MO01");
        // The value was set as "ZOna" and is read as "Zona": writing and reading may spell the
        // name in different cases and still reach the same field.
        QCOMPARE(t.fieldByName("Zona").asString(), QString("Z1"));
        QCOMPARE(t.fieldByName("CAusaleMastrino").asString(), QString("MO01"));
        try {
            // An unknown name throws instead of giving an empty field, so a misspelt column cannot
            // pass for a blank one. QFAIL is reached only if nothing was thrown.
            t.fieldByName("NumRegCassa5");
            QFAIL("unknown field accepted");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::UnknownField);
        }
    }

    // Records each hook as it runs and compares the whole list at the end. An event too many fails
    // the case as surely as one missing or out of place.
    void rowEventsFireInOrder()
    {
        QStringList events;
        Table t(FondoDatLocale, "AssegniTmp.DB");
        t.onNewRecord = [&](Table &tb) {
            // This value is set from inside the hook, while the row is being made, and therefore
            // counts as a default: isModified() is still false after append.
            events << "new";
            tb.setValue("TipoPagamento", "B");
        };
        t.beforePost = [&](Table &) {
            events << "beforePost";
            return true;
        };
        t.afterPost = [&](Table &) { events << "afterPost"; };
        t.beforeScroll = [&](Table &) { events << "beforeScroll"; };
        t.afterScroll = [&](Table &) { events << "afterScroll"; };
        t.open();
        t.append();
        QVERIFY(!t.isModified()); // defaults do not make a row changed
        t.setValue("ImportoEuro", 10.0);
        t.post();
        t.first();
        // The append gives beforeScroll, new and afterScroll, the post gives beforePost and
        // afterPost, and first() gives the last pair. Opening the empty table adds nothing to the
        // list.
        QCOMPARE(events, QStringList({"beforeScroll", "new", "afterScroll", "beforePost",
                                      "afterPost", "beforeScroll", "afterScroll"}));
        QCOMPARE(t.fieldByName("Riga").asInteger(), 1); // numbered by the table
    }

    // A table with a key is read in key order and one without it in the order of insertion. The
    // rows are therefore written out of order in both halves.
    void navigationKeepsOrder()
    {
        for (int code : {30, 10, 20})
            addAgent(code, QString("AGENTE %1").arg(code));
        Table keyed(FondoDat, "Produttori.DB");
        keyed.open();
        QList<int> seen;
        for (keyed.first(); !keyed.eof(); keyed.next())
            seen << keyed.fieldByName("Codice").asInteger();
        QCOMPARE(seen, QList<int>({10, 20, 30}));
        // The last next() found no fourth row: it raised eof but left the cursor on row 3. Row
        // numbers start from 1.
        QCOMPARE(keyed.recNo(), 3);
        keyed.prior();
        QCOMPARE(keyed.recNo(), 2);
        // From row 2 the first call reaches row 1 and the second has nowhere to go. bof is then
        // true and the row with code 10 is still the current one.
        keyed.prior();
        keyed.prior();
        QVERIFY(keyed.bof());
        QCOMPARE(keyed.fieldByName("Codice").asInteger(), 10);

        Table unkeyed(FondoDatLocale, "ColonneTmp.DB");
        unkeyed.open();
        for (const char *c : {"RITA", "AGEN", "IORD"}) {
            unkeyed.append();
            unkeyed.setValue("Colonna", c);
            unkeyed.post();
        }
        QStringList columns;
        for (unkeyed.first(); !unkeyed.eof(); unkeyed.next())
            columns << unkeyed.fieldByName("Colonna").asString();
        QCOMPARE(columns, QStringList({"RITA", "AGEN", "IORD"})); // insertion order
        // moveTo counts from 1 as recNo does, so 2 is the second row inserted, AGEN.
        QVERIFY(unkeyed.moveTo(2));
        QCOMPARE(unkeyed.fieldByName("Colonna").asString(), QString("AGEN"));
    }

    // Leaving a new row has two outcomes that depend on isModified: with only its defaults it is
    // dropped, with a value set by the caller it is posted.
    void movingOffAnUntouchedNewRowDropsIt()
    {
        Table t(FondoDatLocale, "FinanziarioTmp.DB");
        t.onNewRecord = [](Table &tb) { tb.setValue("ContanteEuro", 5.0); };
        t.open();
        t.append();
        // The hook filled ContanteEuro with 5.0, but a default alone does not make the row worth
        // keeping, so the count is 0 after the move.
        t.first();
        QCOMPARE(t.recordCount(), 0);
        t.append();
        t.setValue("NumeroCC", "123");
        t.first(); // a changed row is posted
        QCOMPARE(t.recordCount(), 1);
        QCOMPARE(t.fieldByName("ContanteEuro").asFloat(), 5.0);
    }

    // findKey takes its values in the order of the index in use: the primary key unless
    // setIndexName chose another. The tables cover keys of one, two and three parts, with numbers,
    // texts and a date.
    void keySearchOnPrimaryAndNamedIndexes()
    {
        m_aliases->insert(
            "Movimenti",
            {{"Cassa", 1}, {"NumeroRegistrazione", 0}, {"DataRegistrazione", QDate(2024, 12, 14)}});
        m_aliases->insert("DsColonne", {{"Colonna", "RITA"}, {"Visualizzazione", 2}});
        m_aliases->insert("DsColonne", {{"Colonna", "AGEN"}, {"Visualizzazione", 1}});
        m_aliases->insert(
            "ContiCorrentiBancari",
            {{"NumeroCC", "000000012345"}, {"ABI", "0306"}, {"CAB", "01600"}, {"Ragioneria", 1}});
        m_aliases->insert("Abi", {{"ABI", "0306"}, {"CAB", "00000"}, {"Banca", "BANCA INTESA"}});
        addAgent(12, "ROSSI");

        Table mov(FondoDat, "Movimenti.db");
        mov.open();
        QVERIFY(mov.findKey({1, 0, QDate(2024, 12, 14)}));
        // Only the date differs from the stored key. One part that does not match is enough for
        // the search to fail.
        QVERIFY(!mov.findKey({1, 0, QDate(2024, 12, 15)}));

        Table agents(FondoDat, "Produttori.DB");
        agents.open();
        QVERIFY(agents.findKey({12}));
        QCOMPARE(agents.fieldByName("Nominativo").asString(), QString("ROSSI"));

        Table cols(FondoDat, "DsColonne.DB");
        // The index is chosen before the table is opened here, while the accounts table below also
        // changes it when already open. Both orders have to work.
        cols.setIndexName("IdxColonna");
        cols.open();
        QVERIFY(cols.findKey({"RITA"}));
        QCOMPARE(cols.fieldByName("Visualizzazione").asInteger(), 2);

        Table accounts(FondoDat, "ContiCorrentiBancari.DB");
        accounts.setIndexName("IdxNumeroCC");
        accounts.open();
        // The account number is passed as text; its leading zeros are part of the key and a number
        // would lose them.
        QVERIFY(accounts.findKey({"000000012345"}));
        accounts.setIndexName("IdxABICAB");
        QVERIFY(accounts.findKey({"0306", "01600"}));
        QVERIFY(!accounts.findKey({"0306", "99999"}));

        Table abi(FondoDat, "Abi.DB");
        abi.open();
        QVERIFY(abi.findKey({"0306", "00000"}));
        QCOMPARE(abi.fieldByName("Banca").asString(), QString("BANCA INTESA"));
    }

    void locateIgnoresCaseAndTakesLeadingPart()
    {
        addAgent(1, "BIANCHI");
        addAgent(2, "ROSSINI");
        addAgent(3, "Rossi Mario");
        Table t(FondoDat, "Produttori.DB");
        t.open();
        // "ros" begins both ROSSINI and Rossi Mario when case is ignored. The answer is code 2
        // because it comes first in the key order.
        QVERIFY(t.locate("Nominativo", "ros"));
        QCOMPARE(t.fieldByName("Codice").asInteger(), 2);
        QVERIFY(!t.locate("Nominativo", "zzz"));
        QCOMPARE(t.fieldByName("Codice").asInteger(), 2); // the cursor stays
        // Read as LIKE patterns, "r%" would match ROSSINI and "_ossi" the start of Rossi Mario.
        // Both must find nothing, since no name holds those characters.
        QVERIFY(!t.locate("Nominativo", "r%"));           // wildcards are plain text
        QVERIFY(!t.locate("Nominativo", "_ossi"));
    }

    // A prefix is a range: its ends, a whole text, a number field and the current order.
    void locateFindsTheFirstRowOfARange_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("partial");
        QTest::addColumn<int>("found"); // 0 = nothing
        // ROSSINI and Rossi Mario both begin with "rossi"; code 2 comes before 3 in the table's
        // order, so 2 is expected.
        QTest::newRow("prefix up to its last letter") << "Nominativo"
                                                      << "rossi" << true << 2;
        QTest::newRow("next letter excluded") << "Nominativo"
                                              << "rossj" << true << 0;
        // Of the five names only ROSSZ, code 12, begins with "rossz". The search has to pass over
        // the earlier rows that begin with "ross".
        QTest::newRow("a later row of the order") << "Nominativo"
                                                  << "rossz" << true << 12;
        QTest::newRow("text after every row") << "Nominativo"
                                              << "rosszz" << true << 0;
        QTest::newRow("whole text") << "Nominativo"
                                    << "rossi mario" << false << 3;
        // With partial off the whole field must match. ROSSINI and Rossi Mario only begin with
        // this text, so nothing is found.
        QTest::newRow("whole text, not a prefix") << "Nominativo"
                                                  << "rossi" << false << 0;
        QTest::newRow("empty text takes the first row") << "Nominativo"
                                                        << "" << true << 1;
        // Codes 1, 12 and others may begin with the digit typed; here 1 and 12 do, and 1 is the
        // first of them in the key order.
        QTest::newRow("digits of a number") << "Codice"
                                            << "1" << true << 1;
        QTest::newRow("number by its digits") << "Codice"
                                              << "12" << true << 12;
    }
    void locateFindsTheFirstRowOfARange()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(bool, partial);
        QFETCH(int, found);
        addAgent(1, "BIANCHI");
        addAgent(2, "ROSSINI");
        addAgent(3, "Rossi Mario");
        addAgent(12, "ROSSZ");
        addAgent(20, "ROSS");
        Table t(FondoDat, "Produttori.DB");
        t.open();
        // The search starts from the last row, code 20. A hit must therefore be looked for from
        // the top, and a miss must leave the cursor on 20, which the final comparison checks in
        // one line.
        t.last();
        QCOMPARE(t.locate(field, text, partial), found != 0);
        QCOMPARE(t.fieldByName("Codice").asInteger(), found != 0 ? found : 20);
    }

    // openForAppend gives a cursor that can write but has read no rows: it is in Browse and at eof
    // although the table already holds BIANCHI.
    void appendOnlyCursorWritesWithoutReading()
    {
        addAgent(1, "BIANCHI");
        Table t(FondoDat, "Produttori.DB");
        t.openForAppend();
        QCOMPARE(t.state(), Table::State::Browse);
        QVERIFY(t.eof());
        QCOMPARE(t.fieldByName("Codice").isNull(), true); // no row was read
        for (int code : {2, 3}) {
            t.append();
            t.setValue("Codice", code);
            t.setValue("Nominativo", "NUOVO");
            QVERIFY(t.post());
        }
        QCOMPARE(t.fieldByName("Codice").asInteger(), 3); // the buffer keeps what was written
        t.close();
        t.open();
        // BIANCHI and the two rows appended make three. The count is right only after an ordinary
        // open, because the append cursor never read the first row.
        QCOMPARE(t.recordCount(), 3);
        // An ordinary cursor stays on the row it wrote.
        t.append();
        t.setValue("Codice", 4);
        t.post();
        // No search comes between the post and this edit, so the edit must fall on code 4, just
        // written. Code 3 is read afterwards to show that its neighbour was not changed instead.
        t.edit();
        t.setValue("Nominativo", "CAMBIATO");
        t.post();
        QVERIFY(t.findKey({4}));
        QCOMPARE(t.fieldByName("Nominativo").asString(), QString("CAMBIATO"));
        QVERIFY(t.findKey({3}));
        QCOMPARE(t.fieldByName("Nominativo").asString(), QString("NUOVO"));
    }

    // Two cursors on the agency record: each write keeps what the other changed.
    void updateWritesOnlyChangedFields()
    {
        // The registration counters start at 41, the value both cursors load.
        m_aliases->addAgency(1, 41);
        Table first(FondoDat, "IntestazioneAgenzia.DB");
        Table second(FondoDat, "IntestazioneAgenzia.DB");
        first.open();
        // Opened before the first cursor writes, so its buffer still holds 41 in NumRegCassa1. If
        // the second post wrote the whole row it would put 41 back over the 42.
        second.open();
        first.edit();
        first.setValue("NumRegCassa1", 42);
        first.post();
        second.edit();
        second.setValue("NumRegCassa2", 50);
        second.setValue("NumRegCassa3", 41); // set to the value it had: not written
        second.post();
        // A third cursor, opened after both writes, reads what is stored and not what either of
        // the two buffers believes.
        Table check(FondoDat, "IntestazioneAgenzia.DB");
        check.open();
        QCOMPARE(check.fieldByName("NumRegCassa1").asInteger(), 42);
        QCOMPARE(check.fieldByName("NumRegCassa2").asInteger(), 50);
        QCOMPARE(check.fieldByName("NumRegCassa3").asInteger(), 41);
    }

    // Notices raised inside a Batch are held back and merged until the outermost one ends, so a
    // screen tied to the table is redrawn once and not for each row.
    void batchSendsItsNoticesOnce()
    {
        Table t(FondoDatLocale, "ColonneTmp.DB");
        t.open();
        QSignalSpy content(&t, &Table::contentChanged);
        QSignalSpy moved(&t, &Table::recordChanged);
        QSignalSpy state(&t, &Table::stateChanged);
        QSignalSpy field(&t, &Table::fieldChanged);
        {
            Table::Batch outer(t);
            for (int i = 0; i < 3; ++i) {
                // The inner batch ends on each turn of the loop. It must not release the notices
                // while the outer one is alive, which the sum of zero below confirms.
                Table::Batch inner(t);
                t.append();
                t.setValue("Colonna", QString("C%1").arg(i));
                t.post();
            }
            t.first();
            QCOMPARE(content.count() + moved.count() + state.count() + field.count(), 0);
        }
        // Three appends, three posts and a move come down to one notice of each kind. The single
        // field changes are not told at all.
        QCOMPARE(content.count(), 1);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(state.count(), 1);
        QCOMPARE(field.count(), 0);
        QCOMPARE(t.recordCount(), 3);
        QCOMPARE(t.fieldByName("Colonna").asString(), QString("C0"));
        t.edit(); // outside a batch every change is told at once
        t.setValue("Colonna", "X");
        QCOMPARE(field.count(), 1);
    }

    void filterValuesAreData()
    {
        m_aliases->insert("CausaliMastrino", {{"Causale", "MO01"}, {"Descrizione", "L'AGENZIA"}});
        m_aliases->insert("CausaliMastrino", {{"Causale", "MO02"}, {"Descrizione", "ALTRO"}});
        Table t(FondoDat, "CausaliMastrino.DB");
        // The apostrophe in the value would end the quoted text early if the filter were pasted
        // into the SQL. It finds its row because it travels as a value.
        t.setFilter({fieldEquals("Descrizione", "L'AGENZIA")});
        t.open();
        QCOMPARE(t.recordCount(), 1);
        // Pasted into the SQL this text would make the condition true for both rows; as a value it
        // equals no description, so the count is 0. Setting a filter on an open table takes effect
        // without opening it again.
        t.setFilter({fieldEquals("Descrizione", "x' OR '1'='1")});
        QCOMPARE(t.recordCount(), 0);
        // The lower bound is included: MO02 itself passes and MO01 does not. The empty filter that
        // follows lifts the condition and both rows return.
        t.setFilter({textAtLeast("Causale", "MO02")});
        QCOMPARE(t.recordCount(), 1);
        t.setFilter({});
        QCOMPARE(t.recordCount(), 2);
    }

    void masterAndDetail()
    {
        Table policies(FondoDatLocale, "PolizzeTmp.DB");
        Table bills(FondoDatLocale, "TitoliTmp.DB");
        bills.setIndexName("IdxPolizza");
        // The link ties the detail rows to the current master row through the field the two tables
        // share. It is set before either table is opened.
        bills.setMasterLink(&policies, "Polizza", "Polizza");
        policies.open();
        bills.open();
        for (const char *p : {"00000001", "00000002"}) {
            policies.append();
            policies.setValue("Polizza", p);
            policies.post();
            // The policy was posted just above and is still the current one, so the new bill takes
            // its number before the case sets anything in it.
            bills.append();
            QCOMPARE(bills.fieldByName("Polizza").asString(), QString(p)); // a new detail takes it
            bills.setValue("Quietanza", QString(p) + "Q");
            bills.post();
        }
        // Only the master is moved. Two bills are stored, yet the detail cursor shows the one of
        // policy 00000001 without any call made on it.
        QVERIFY(policies.findKey({"00000001"}));
        QCOMPARE(bills.recordCount(), 1);
        QCOMPARE(bills.fieldByName("Quietanza").asString(), QString("00000001Q"));
    }

    void sumsOverNoRowsReadZero()
    {
        Query q(FondoDatLocale,
                "Select Sum(ColonnaEntrata) as TotEntrate, Sum(ColonnaUscita) as TotUscite "
                "from ColonneTmp");
        q.open();
        // In SQL a Sum over no rows is null, not zero; number() is what turns it into 0.0, so
        // totals of an empty drawer need no check by the caller.
        QCOMPARE(q.number("TotEntrate"), 0.0);
        Query per(
            FondoDat,
            "Select Count(*) as N from Colonne where Cassa = :Cassa and DataRegistrazione = :Data");
        m_aliases->insert("Colonne", {{"Cassa", 1},
                                      {"NumeroRegistrazione", 4},
                                      {"DataRegistrazione", QDate(2024, 12, 14)},
                                      {"Colonna", "AGEN"}});
        // Here the names are bound with their colon, in namedParametersAreFoundOutsideQuotes
        // without it: bind takes both forms. The row counted was stored after the query was built,
        // since nothing runs until open().
        per.bind(":Cassa", 1);
        per.bind(":Data", QDate(2024, 12, 14));
        per.open();
        QCOMPARE(per.integer("N"), 1);
    }

    // A parameter is a colon and a name outside quoted text; one name may stand in several
    // places; PostgreSQL's casts keep their double colon. A statement run again takes the values
    // bound since, and column names are read in any case.
    void namedParametersAreFoundOutsideQuotes()
    {
        for (int number : {4, 5})
            m_aliases->insert("Colonne",
                              {{"Cassa", 1},
                               {"NumeroRegistrazione", number},
                               {"DataRegistrazione", QDate(2024, 12, 14)},
                               {"Colonna", "AGEN"},
                               {"DescrizioneOperazione", number == 4 ? "ORE 10:30" : ":Cassa"}});
        // The double colon is PostgreSQL's own syntax and SQLite would reject it, so the cast is
        // tried only there.
        const QString cast = m_engine == TempAliases::Engine::Postgres
                                 ? "NumeroRegistrazione::integer"
                                 : "NumeroRegistrazione";
        Query q(FondoDat,
                "Select " + cast +
                    " as Numero, DescrizioneOperazione as Testo from Colonne "
                    "where Cassa = :Cassa and DescrizioneOperazione <> ':Cassa' and "
                    "(NumeroRegistrazione = :Numero or NumeroRegistrazione - :Cassa = :Numero) "
                    "order by NumeroRegistrazione");
        q.bind("Cassa", 1);
        q.bind("Numero", 3);
        // With Numero at 3, row 4 passes because 4 - 1 = 3. Row 5 fails twice: 5 - 1 is 4, and its
        // description is the quoted text ':Cassa'.
        q.open();
        QVERIFY(q.onRow());
        QCOMPARE(q.integer("Numero"), 4);
        QCOMPARE(q.text("TESTO"), QString("ORE 10:30"));
        QVERIFY(!q.next());
        q.bind("Numero", 4);
        // Numero is now 4 and Cassa keeps the 1 bound before. Row 4 matches directly; row 5 would
        // match through 5 - 1 = 4 and is kept out only by the quoted text, which must not be taken
        // for a parameter.
        q.open();
        QVERIFY(q.onRow());
        QCOMPARE(q.integer("numero"), 4);
        QVERIFY(!q.next());
    }

    void keyViolationIsAnError()
    {
        const QVariantMap key{
            {"Cassa", 1}, {"NumeroRegistrazione", 3}, {"DataRegistrazione", QDate(2024, 12, 14)}};
        m_aliases->insert("Movimenti", key);
        try {
            // The three values are the whole primary key of Movimenti, so the second insert
            // repeats it. Both engines' own errors have to arrive as the same kind.
            m_aliases->insert("Movimenti", key);
            QFAIL("duplicate key accepted");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::KeyViolation);
        }
    }

    void failedWriteCanBeRetriedOnceTheCauseIsGone()
    {
        const QVariantMap key{
            {"Cassa", 1}, {"NumeroRegistrazione", 3}, {"DataRegistrazione", QDate(2024, 12, 14)}};
        m_aliases->insert("Movimenti", key);
        Table mov(FondoDat, "Movimenti.db");
        mov.open();
        // The transaction is local to the lambda: when post() throws, it goes out of scope before
        // commit() and is rolled back, so the later attempt starts a new one.
        auto write = [&] {
            Transaction t(FondoDat);
            mov.append();
            for (auto it = key.cbegin(); it != key.cend(); ++it)
                mov.setValue(it.key(), it.value());
            mov.post();
            t.commit();
        };
        QVERIFY_THROWS_EXCEPTION(StoreError, write());
        // The refused row is still pending in the cursor's buffer after the failure. It is dropped
        // here so that the second attempt appends a clean one.
        mov.cancel();
        Database::of(FondoDat).exec("DELETE FROM Movimenti");
        write();
        QCOMPARE(mov.recordCount(), 1);
    }

    void recordHeldByAnotherConnectionIsReportedLocked()
    {
        m_aliases->addAgency();
        std::unique_ptr<Database> other(Database::openExtra(FondoDat, "other-workstation"));
        // Declared after the connection it uses, so it is destroyed first: the rollback happens
        // while that connection still exists. Until then the row updated below stays locked.
        Transaction held(*other);
        other->exec("UPDATE IntestazioneAgenzia SET NumRegCassa1 = 5");

        Table agency(FondoDat, "IntestazioneAgenzia.DB");
        agency.open();
        agency.edit();
        agency.setValue("NumRegCassa1", 1);
        try {
            // The whole message is compared, not just its start: the user must read which archive
            // is busy, that nothing was written, and that trying again is worthwhile.
            agency.post();
            QFAIL("write through a held lock");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::RecordLocked);
            QCOMPARE(e.message(), "L'archivio FondoDat è occupato da un'altra postazione, che sta "
                                  "registrando: nulla è stato scritto. Riprovare tra poco.");
        }
    }

    // A write the database refuses is told as refused, not as a lost connection; the row stays
    // in edit, nothing is stored, and the corrected row is stored.
    void refusedWriteIsToldAsRefused_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::newRow("check constraint") << "check";
        QTest::newRow("trigger") << "trigger";
    }
    void refusedWriteIsToldAsRefused()
    {
        QFETCH(QString, rule);
        if (rule == "check")
            addWithholdingCheck();
        else
            addWithholdingTrigger();
        Table agents(FondoDat, "Produttori.DB");
        agents.open();
        agents.append();
        agents.setValue("Codice", 7);
        agents.setValue("Nominativo", "ROSSI");
        agents.setValue("Ritenuta", -1.0);
        try {
            agents.post();
            QFAIL("refused write accepted");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::WriteRefused);
            // Only the beginning is fixed: archive, operation and table. The rest may differ
            // between the two rules and the two engines.
            QVERIFY2(e.message().startsWith(
                         "L'archivio FondoDat ha rifiutato la scrittura (INSERT Produttori): "),
                     qPrintable(e.message()));
        }
        // The failed post left the cursor in Insert with its values, and the count made in the
        // database confirms that no part of the row was stored.
        QCOMPARE(agents.state(), Table::State::Insert);
        QCOMPARE(agentRows(), 0);

        // Only the wrong value is replaced. The code and the name are those typed before the
        // refusal, which the buffer has kept.
        agents.setValue("Ritenuta", 1.5);
        QVERIFY(agents.post());
        QCOMPARE(agentRows(), 1);
    }

    // Through a cursor, and through the kept statements a posting writes with, which go
    // straight to the engine.
    void fullDiskIsToldAsDiskFull_data()
    {
        QTest::addColumn<bool>("kept");
        QTest::newRow("cursor") << false;
        QTest::newRow("kept statement") << true;
    }
    void fullDiskIsToldAsDiskFull()
    {
        QFETCH(bool, kept);
        if (m_engine == TempAliases::Engine::Postgres)
            QSKIP("il disco del server non si può riempire da una prova");
        addAgent(1, "ROSSI");
        // The file may not grow by one page more: SQLite answers as on a full disk.
        Database &db = Database::of(FondoDat);
        // The count is taken after the first agent is stored, then used as the ceiling: rows still
        // fit in the free space of the pages already there, and the first one that needs a new
        // page fails.
        QSqlQuery pages(db.connection());
        QVERIFY(pages.exec("PRAGMA page_count") && pages.next());
        db.exec(QString("PRAGMA max_page_count = %1").arg(pages.value(0).toInt()));
        // Declared outside the loop because its value is needed after the exception: it is the
        // code that was refused. The limit of 10000 only ends the loop if the disk never fills.
        int code = 2;
        try {
            // Names are cut to the field's width: a page fills after some rows.
            for (; code < 10000; ++code) {
                const QString name = QString("AGENTE %1").arg(code);
                if (kept)
                    db.write("INSERT INTO Produttori (Codice, Nominativo, Ritenuta) VALUES (?, ?, "
                             "1.5)",
                             {code, name}, "INSERT Produttori");
                else
                    addAgent(code, name);
            }
            QFAIL("write beyond the disk's end accepted");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::DiskFull);
            QVERIFY2(e.message().startsWith("Disco pieno: l'archivio FondoDat non può scrivere"),
                     qPrintable(e.message()));
        }
        // If code 40 were the one refused, agents 1 to 39 would be stored. The refused write
        // leaves no trace and the earlier ones remain.
        QCOMPARE(agentRows(), code - 1);
    }

    // Only a connection that is really gone is told as lost: closed here, or ended by the server.
    void closedConnectionIsToldAsLost()
    {
        addAgent(1, "ROSSI");
        Table agents(FondoDat, "Produttori.DB");
        agents.open();
        if (m_engine == TempAliases::Engine::Postgres) {
            // Ends the other sessions on this database from a connection of its own. The condition
            // on pg_backend_pid() spares that connection, which would otherwise cut itself off
            // halfway.
            std::unique_ptr<Database> admin(Database::openExtra(FondoDat, "administrator"));
            admin->exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                        "WHERE datname = current_database() AND pid <> pg_backend_pid()");
        } else {
            // Closed beneath the open cursor, so the table still believes it is in Browse and the
            // loss comes out at the post.
            Database::of(FondoDat).connection().close();
        }
        agents.edit();
        agents.setValue("Nominativo", "VERDI");
        try {
            agents.post();
            QFAIL("write on a closed connection accepted");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::ConnectionLost);
            QVERIFY2(e.message().startsWith("Collegamento con l'archivio FondoDat perso: "),
                     qPrintable(e.message()));
        }
    }

    // The engine goes away under open connections and comes back: the server restarted, or the
    // SQLite books read-only when opened and writable later. A posting tried meanwhile, or under
    // way when the server stops, is refused whole and told as nothing written; the first one
    // after the engine is back opens the connection again, prepares the kept statement, the
    // cursor's and the query's afresh, and is written whole under the next number.
    void postsAgainOnceTheEngineIsBack_data()
    {
        QTest::addColumn<Outage>("outageKind");
        QTest::newRow("posting tried while away") << Outage::PostingTriedWhileAway;
        QTest::newRow("idle while away") << Outage::IdleWhileAway;
        QTest::newRow("server stopped mid-posting") << Outage::MidPosting;
    }
    void postsAgainOnceTheEngineIsBack()
    {
        QFETCH(Outage, outageKind);
        EngineOutage outage(*m_aliases);
        DESK_SKIP_WITHOUT_OUTAGE(outage);
        if (outageKind == Outage::MidPosting && m_engine == TempAliases::Engine::Sqlite)
            QSKIP("SQLite: un file aperto in scrittura resta scrivibile fino alla fine");
        m_aliases->addAgency(1, 41);
        const bool sqlite = m_engine == TempAliases::Engine::Sqlite;
        if (sqlite) {
            // The order matters: the books become read-only first and are closed after, so the
            // connection opened next by the cursor meets them in that state.
            outage.begin();
            Database::closeAll(); // the books are opened again while read-only
        }
        Table movements(FondoDat, "Movimenti.db");
        movements.open();
        Query posted(FondoDat, "Select Count(*) as Registrazioni, Max(NumeroRegistrazione) as "
                               "Ultima from Movimenti");
        // One posting as the program makes it: the counter goes up and the row is written under
        // the number obtained, in one transaction. A failure anywhere undoes both, so no number is
        // used up without its row.
        auto post = [&] {
            Database &books = Database::of(FondoDat);
            Transaction transaction(books);
            int number = 0;
            // RETURNING hands back the counter after the increase, in the same statement. From 41
            // the first posting gets 42.
            books.write("UPDATE IntestazioneAgenzia SET NumRegCassa1 = NumRegCassa1 + 1 "
                        "RETURNING NumRegCassa1",
                        {}, "UPDATE IntestazioneAgenzia",
                        [&](const QVariantList &row) { number = row[0].toInt(); });
            movements.append();
            movements.setValue("Cassa", 1);
            movements.setValue("NumeroRegistrazione", number);
            movements.setValue("DataRegistrazione", QDate(2024, 12, 14));
            movements.post();
            transaction.commit();
        };
        if (!sqlite) {
            post(); // the statements are prepared on the first connection
            if (outageKind == Outage::MidPosting)
                outage.beginBeforeStatement(3); // after BEGIN and the counter, before the row
            else
                outage.begin();
        }
        // The idle case goes straight to the return of the engine: its connections break without
        // any call having noticed.
        if (outageKind != Outage::IdleWhileAway) {
            try {
                post();
                QFAIL("posted while the engine was away");
            } catch (const StoreError &e) {
                QVERIFY2(e.message().contains("nulla è stato scritto. Riprovare"),
                         qPrintable(e.message()));
            }
        }
        outage.end();
        movements.cancel(); // a row the failed posting left pending reads the books again

        post();
        posted.open();
        // SQLite has only the posting made after the return, since the books were read-only from
        // the start; the server has one from before as well. The last number is then 42 or 43,
        // with no gap left by the refused attempt.
        const int postings = sqlite ? 1 : 2;
        QCOMPARE(posted.integer("Registrazioni"), postings);
        QCOMPARE(posted.integer("Ultima"), 41 + postings);
        movements.last();
        QCOMPARE(movements.fieldByName("NumeroRegistrazione").asInteger(), 41 + postings);
        Table agency(FondoDat, "IntestazioneAgenzia.DB");
        agency.open();
        // The counter must agree with the last row written. A higher value would mean the refused
        // posting had kept its increase.
        QCOMPARE(agency.fieldByName("NumRegCassa1").asInteger(), 41 + postings);
    }

    void transactionRollsBackWhenNotCommitted()
    {
        {
            // The scope ends without commit(), and the destructor rolls back the insert made
            // through the same alias.
            Transaction t(FondoDat);
            addAgent(1, "ROSSI");
        }
        Table agents(FondoDat, "Produttori.DB");
        agents.open();
        QCOMPARE(agents.recordCount(), 0);
        {
            Transaction t(FondoDat);
            addAgent(2, "VERDI");
            t.commit();
        }
        // The cursor was opened before the second transaction and holds the empty result; refresh
        // reads the table again and finds the committed row.
        agents.refresh();
        QCOMPARE(agents.recordCount(), 1);
    }

    // Lookups made under one snapshot see the books as they were at its first read, though
    // another workstation writes meanwhile; once it ends the write is seen, and nothing may be
    // written under it.
    void readSnapshotSeesOneMoment()
    {
        if (m_engine == TempAliases::Engine::Postgres)
            QSKIP("su PostgreSQL ogni lettura vede già i dati del momento in cui parte");
        addAgent(1, "ROSSI");
        std::unique_ptr<Database> other(Database::openExtra(FondoDat, "other-workstation"));
        {
            const ReadSnapshot snapshot(FondoDat);
            // This read does more than check the count: it is the first under the snapshot and
            // fixes the moment seen. Made after the other connection's insert, it would give 2.
            QCOMPARE(agentRows(), 1);
            other->exec("INSERT INTO Produttori (Codice, Nominativo) VALUES (2, 'VERDI')");
            QCOMPARE(agentRows(), 1);
            // A transaction is refused as soon as it is asked for, before any statement runs under
            // it.
            QVERIFY_THROWS_EXCEPTION(StoreError, Transaction{Database::of(FondoDat)});
        }
        QCOMPARE(agentRows(), 2);
    }

    void emptyingAndRecreatingTables()
    {
        Table drawer(FondoDatLocale, "CassettoTmp.db");
        drawer.open();
        drawer.append();
        drawer.setValue("ContanteEuro", 3.0);
        drawer.post();
        drawer.close();
        // The cursor is closed before its table is replaced, and the same Table object is opened
        // again afterwards on the new one.
        Schema::recreate(Database::of(FondoDatLocale), *Schema::find("CassettoTmp"));
        drawer.open();
        QVERIFY(drawer.isEmpty());
        Table cols(FondoDatLocale, "ColonneTmp.DB");
        cols.open();
        cols.append();
        cols.post();
        cols.emptyTable();
        QCOMPARE(cols.recordCount(), 0);
        // The table is removed beneath the open cursor, so the cursor must be closed and opened
        // again for the absence to be met. It is told by a kind of its own and not as a general
        // failure.
        Database::of(FondoDatLocale).exec("DROP TABLE ColonneTmp");
        cols.close();
        try {
            cols.open();
            QFAIL("missing table opened");
        } catch (const StoreError &e) {
            QCOMPARE(e.kind(), StoreError::Kind::TableMissing);
        }
    }

    // Books made before the indexes on a desk's day that the closing reads by (the balances a
    // closing left, the day's seals in the chain's order) gain them when the tables are made
    // again (deskadmin init), their rows kept.
    void olderBooksGainTheDayIndexes()
    {
        Database &db = Database::of(FondoDat);
        const QStringList added{"Colonne_IdxGiornata", "SigilliRegistrazioni_IdxCatena"};
        // readRow gives an empty list when nothing matches, so a row of any content means the
        // index exists. PostgreSQL folds unquoted names to lower case, hence lower(?); SQLite
        // keeps them as written.
        const auto indexExists = [&](const QString &name) {
            return !db.readRow(db.driver() == Driver::Sqlite
                                   ? QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = "
                                                    "'index' AND name = ?")
                                   : QStringLiteral("SELECT 1 FROM pg_indexes WHERE schemaname = "
                                                    "current_schema() AND indexname = lower(?)"),
                               {name})
                        .isEmpty();
        };
        // Each index is first shown to exist in new books, then dropped to imitate the older ones.
        // Without the first check a misspelt name would go unnoticed.
        for (const QString &name : added) {
            QVERIFY2(indexExists(name), qPrintable(name));
            db.exec(QStringLiteral("DROP INDEX %1").arg(name));
            QVERIFY(!indexExists(name));
        }
        m_aliases->insert("Colonne", {{"Cassa", 1},
                                      {"NumeroRegistrazione", 1},
                                      {"DataRegistrazione", QDate(2024, 12, 14)},
                                      {"Colonna", "AGEN"},
                                      {"ColonnaEntrata", 10.0}});
        // The Colonne table exists already and holds a row, so this call has to add only the
        // indexes. The count of 1 below shows that the table was not made again.
        Schema::createMissing(db, AliasKind::Shared);
        for (const QString &name : added)
            QVERIFY2(indexExists(name), qPrintable(name));
        Query rows(FondoDat, "SELECT COUNT(*) AS N FROM Colonne");
        rows.open();
        QCOMPARE(rows.integer("N"), 1);
    }

    // A work table found as the schema lays it out is only emptied at a start; one missing, or
    // laid out otherwise (an older or damaged file), is made afresh. Either way it is empty, laid
    // out as the schema says, and takes rows.
    void workTableEmptiedOrMadeAfresh_data()
    {
        QTest::addColumn<QStringList>("damage");
        QTest::addColumn<bool>("madeAfresh");
        QTest::newRow("as the schema lays it out") << QStringList() << false;
        QTest::newRow("missing") << QStringList{"DROP TABLE CassettoTmp"} << true;
        QTest::newRow("a column short")
            << QStringList{"ALTER TABLE CassettoTmp DROP COLUMN DataEc"} << true;
        QTest::newRow("a column more")
            << QStringList{"ALTER TABLE CassettoTmp ADD COLUMN Nota VARCHAR(10)"} << true;
        QTest::newRow("its key index lost") << QStringList{"DROP INDEX CassettoTmp_pk"} << true;
        // The column keeps its name but changes type, so a comparison of names alone would not
        // notice it. Adding it again also moves it to the end of the table.
        QTest::newRow("another column type")
            << QStringList{"ALTER TABLE CassettoTmp DROP COLUMN ContanteEuro",
                           "ALTER TABLE CassettoTmp ADD COLUMN ContanteEuro VARCHAR(10)"}
            << true;
    }

    void workTableEmptiedOrMadeAfresh()
    {
        QFETCH(QStringList, damage);
        QFETCH(bool, madeAfresh);
        Database &work = Database::of(FondoDatLocale);
        const TableDef &def = *Schema::find("CassettoTmp");
        Schema::recreate(work, def);
        {
            // The scope ends the cursor before the damage is done, so that no open read stands in
            // the way of dropping or altering the table.
            Table drawer(FondoDatLocale, "CassettoTmp.db");
            drawer.open();
            drawer.append();
            drawer.setValue("ContanteEuro", 3.0);
            drawer.post();
        }
        for (const QString &sql : damage)
            work.exec(sql);
        // The workstation's own tables stay on SQLite whatever engine holds the books.
        const bool sqlite = work.driver() == Driver::Sqlite;
        QCOMPARE(Schema::matchesLayout(work, def), sqlite && damage.isEmpty());
        // SQLite raises this number whenever the layout changes and leaves it alone when rows are
        // deleted, which tells emptying from making afresh. The -1 stands for no answer.
        const auto schemaVersion = [&work] {
            const QVariantList row = work.readRow("PRAGMA schema_version");
            return row.isEmpty() ? -1 : row[0].toInt();
        };
        // Taken after the damage, whose own statements also raise the number; read earlier, it
        // would make a plain emptying look like a rebuild.
        const int before = sqlite ? schemaVersion() : 0;

        Schema::emptyOrRecreate(work, def);

        QCOMPARE(Schema::matchesLayout(work, def), sqlite);
        if (sqlite) // the layout is only rewritten when it had to be
            QCOMPARE(schemaVersion() != before, madeAfresh);
        Table drawer(FondoDatLocale, "CassettoTmp.db");
        drawer.open();
        QVERIFY(drawer.isEmpty());
        drawer.append();
        drawer.setValue("ContanteEuro", 4.5);
        drawer.post();
        drawer.close();
        // Opening again reads the row back from the file, which shows that the emptied or rebuilt
        // table really stores what it is given.
        drawer.open();
        QCOMPARE(drawer.recordCount(), 1);
        QCOMPARE(drawer.fieldByName("ContanteEuro").asFloat(), 4.5);
    }
};

int main(int argc, char **argv)
{
    // Qt's SQL drivers are plugins and need the application object. It is declared first so that
    // it outlives both test objects.
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        StoreTest sqlite(TempAliases::Engine::Sqlite);
        // The results are joined with OR, so a failure on SQLite still gives a non-zero exit when
        // the PostgreSQL run that follows succeeds.
        status |= QTest::qExec(&sqlite, argc, argv);
    }
    {
        // The run goes ahead even without a server: init skips each case, and skipped cases do not
        // count as failures. The warning is what keeps a zero exit from being read as a pass on
        // both engines.
        if (!TempAliases::postgresAvailable())
            qWarning("SKIP: PostgreSQL non disponibile (DESK_TEST_PG_HOST non impostato): "
                     "i casi del motore condiviso non sono stati eseguiti");
        StoreTest postgres(TempAliases::Engine::Postgres);
        status |= QTest::qExec(&postgres, argc, argv);
    }
    return status;
}

#include "tst_store.moc"
