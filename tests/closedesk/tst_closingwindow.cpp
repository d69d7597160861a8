// The closing window driven with the keys: desk and date proposed and completed, F2 showing the
// pages, F3 counting the drawer, F9 recording the closing, F6 saving the PDF through the file
// dialog, F5 printing through the print dialog (to a PDF file, as an agency without a printer
// does), ESC closing; the PDFs read back with pdftotext.

#include "ClosingFixture.h"

#include "closedesk/DayClosingWindow.h"
#include "runtime/controls/DateEdit.h"
#include "runtime/controls/Edit.h"
#include "runtime/frame/StatusBar.h"
#include "runtime/store/Database.h"
#include "runtime/store/Query.h"
#include "tests/support/DeskTestMain.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/OperatorText.h"
#include "tests/support/ProgramRun.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QGraphicsView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QtTest>

using desk::closedesk::DayClosingWindow;
using desk::controls::DateEdit;
using desk::controls::Edit;
using desk::test::ClosingFixture;
using desk::test::ModalAnswerer;
using desk::test::TempAliases;

namespace {

QString pdfText(const QString &path)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return QString();
    return desk::test::runProgram(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")})
        .out.simplified();
}

void type(QWidget *box, const QString &text)
{
    box->setFocus();
    QTest::keyClicks(box, text);
}

// Keys played into the focused box of the window open: text typed, then Enter.
void typeAndEnter(const QStringList &entries)
{
    for (const QString &entry : entries) {
        QTest::keyClicks(QApplication::focusWidget(), entry);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
}

// The fixture's drawer with 0,50 missing: 500, 2 x 200, 50, 10 in notes, no coins; the Lire and
// the three cheques of the list as the books hold them.
const QStringList ShortCount{"1", "2", "", "1", "", "1",     "",  "",       "",     "",
                             "",  "",  "", "",  "", "96814", "3", "500,00", "96814"};

int closingCount()
{
    desk::store::Query rows(QString::fromLatin1(desk::store::FondoDat),
                            QStringLiteral("SELECT COUNT(*) AS Righe FROM Chiusure"));
    rows.open();
    const int count = rows.integer(QStringLiteral("Righe"));
    rows.close();
    return count;
}

// The fields of the first recorded closing.
QVariantMap closingRow(const QString &fields)
{
    desk::store::Query row(
        QString::fromLatin1(desk::store::FondoDat),
        QStringLiteral("SELECT %1 FROM Chiusure ORDER BY NumeroChiusura").arg(fields));
    QVariantMap values;
    row.open();
    for (const QString &field : fields.split(QStringLiteral(", ")))
        values.insert(field, row.value(field));
    row.close();
    return values;
}

} // namespace

class TestClosingWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempAliases> m_aliases;
    std::unique_ptr<DayClosingWindow> m_window;

    Edit *deskBox() const { return m_window->findChild<Edit *>(QStringLiteral("edCassa")); }
    DateEdit *dateBox() const { return m_window->findChild<DateEdit *>(QStringLiteral("edData")); }
    void press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key); }

private Q_SLOTS:
    void init()
    {
        m_aliases = std::make_unique<TempAliases>();
        m_aliases->addAgency();
        ClosingFixture::addDay(*m_aliases);
        m_window = std::make_unique<DayClosingWindow>();
        m_window->show();
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    }

    void cleanup()
    {
        m_window.reset();
        desk::store::Database::closeAll();
        m_aliases.reset();
    }

    void proposesTheOperatingDeskAndItsWorkingDate()
    {
        QCOMPARE(deskBox()->text(), QStringLiteral("1"));
        QCOMPARE(dateBox()->date(), ClosingFixture::day());
        QCOMPARE(QApplication::focusWidget(), deskBox());
        QCOMPARE(m_window->shownPages(), 0);
        // Nothing to scroll before the first pages: the keys leave everything as it was.
        press(Qt::Key_PageDown);
        press(Qt::Key_PageUp);
        QCOMPARE(QApplication::focusWidget(), deskBox());
        QCOMPARE(m_window->shownPages(), 0);
    }

    void f2ShowsTheDayTyped()
    {
        press(Qt::Key_F2);
        QCOMPARE(m_window->shownPages(), 1);
        // PgDn moves down the page while the focus stays in the boxes.
        QScrollBar *scroll = m_window->findChild<QGraphicsView *>()->verticalScrollBar();
        const int top = scroll->value();
        press(Qt::Key_PageDown);
        QVERIFY(scroll->value() > top);
        QCOMPARE(QApplication::focusWidget(), deskBox());

        // A date typed short is completed as in every date box: "13" is the 13th of this month.
        const QDate today = QDate::currentDate();
        type(dateBox(), QStringLiteral("13"));
        press(Qt::Key_F2);
        QCOMPARE(dateBox()->date(), QDate(today.year(), today.month(), 13));
        QCOMPARE(m_window->shownPages(), 1); // an empty day is a report too
    }

    // A desk not given, or one the agency does not have, is asked again: no report is shown, and
    // the one shown before, of another desk, is neither printed nor saved in its name.
    void wrongDeskIsRefused_data()
    {
        QTest::addColumn<QString>("desk");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("message");
        const QString missing = QStringLiteral("Indicare il numero della cassa.");
        const QString unknown =
            QStringLiteral("Cassa inesistente: le casse dell'agenzia sono 1, 2, 3, 4 e 9.");
        QTest::newRow("missing, F2") << QString() << int(Qt::Key_F2) << missing;
        QTest::newRow("5, F2") << QStringLiteral("5") << int(Qt::Key_F2) << unknown;
        QTest::newRow("5, F5") << QStringLiteral("5") << int(Qt::Key_F5) << unknown;
        QTest::newRow("5, F6") << QStringLiteral("5") << int(Qt::Key_F6) << unknown;
        QTest::newRow("10, F6") << QStringLiteral("10") << int(Qt::Key_F6) << unknown;
    }
    void wrongDeskIsRefused()
    {
        QFETCH(QString, desk);
        QFETCH(int, key);
        QFETCH(QString, message);
        press(Qt::Key_F2);
        QCOMPARE(m_window->shownPages(), 1);

        ModalAnswerer answers(Qt::Key_Escape);
        deskBox()->setFocus();
        deskBox()->clear();
        QTest::keyClicks(deskBox(), desk);
        press(Qt::Key(key));
        QVERIFY(answers.waitForCount(1));
        QCOMPARE(answers.texts(), QStringList{message}); // no print or save dialog after it
        QCOMPARE(m_window->focusWidget(), deskBox());
        QCOMPARE(m_window->shownPages(), 0);
        QCOMPARE(QDir(m_aliases->folder()).entryList({QStringLiteral("*.pdf")}), QStringList());
    }

    void f6SavesThePdf()
    {
        const QString path = m_aliases->folder() + QStringLiteral("/chiusura.pdf");
        QString proposed;
        ModalAnswerer answers;
        answers.then(ModalAnswerer::saveAs(path, &proposed));
        press(Qt::Key_F6);
        QVERIFY(answers.waitForCount(1));
        QVERIFY(proposed.endsWith(QStringLiteral("Chiusura_Cassa1_2024-12-14.pdf")));
        QVERIFY(QFileInfo(path).size() > 0);
        QCOMPARE(m_window->deskStatusBar()->notice(),
                 QStringLiteral("Chiusura salvata nel file %1.").arg(path));
        const QString text = pdfText(path);
        if (text.isEmpty())
            QSKIP("pdftotext (poppler-utils) non installato");
        QVERIFY2(text.contains(QStringLiteral("Totale regolato 2.840,50")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Differenza 50,00")));
        QVERIFY(text.contains(QStringLiteral("Registrazioni dal n. 00001 al n. 00008")));
    }

    // With a threshold the day passes, the pages shown and saved list the registrations settled
    // in cash above it.
    void largeCashOnThePages()
    {
        m_aliases->insert(QStringLiteral("RegoleContante"), {{"LimiteRegistrazione", 4999.99},
                                                             {"SoloAvviso", "NO"},
                                                             {"SogliaChiusura", 100.0},
                                                             {"LimiteAnnuoDanni", 750.0}});
        press(Qt::Key_F2);
        QVERIFY(m_window->shownPages() >= 1);
        const QString path = m_aliases->folder() + QStringLiteral("/contanti.pdf");
        ModalAnswerer answers;
        answers.then(ModalAnswerer::saveAs(path));
        press(Qt::Key_F6);
        QVERIFY(answers.waitForCount(1));
        const QString text = pdfText(path);
        if (text.isEmpty())
            QSKIP("pdftotext (poppler-utils) non installato");
        for (const QString &line :
             {QStringLiteral("Registrazioni regolate in contanti oltre 100,00 Euro"),
              QStringLiteral("00001 VERSAMENTO ROSSI 400,00"), QStringLiteral("00002 RESTO 150,50"),
              QStringLiteral("Totale (2) 550,50")})
            QVERIFY2(text.simplified().contains(line), qPrintable(text));
    }

    // A PDF file that cannot be written whole, saved with F6 or printed to with F5, is said so,
    // not reported as written, and nothing is left under its name.
    void pdfNotWrittenIsSaid_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("path"); // in the aliases' folder unless absolute
        QTest::addColumn<QString>("reason");
        const QString missing = QStringLiteral("nessuna/cartella/chiusura.pdf");
        const QString cannotCreate =
            QStringLiteral("la cartella non esiste o non vi si può scrivere");
        const QString full = QStringLiteral("/dev/full");
        const QString cannotWrite =
            QStringLiteral("scrittura non riuscita: il disco potrebbe essere pieno");
        QTest::newRow("F6, folder missing") << int(Qt::Key_F6) << missing << cannotCreate;
        QTest::newRow("F6, disk full") << int(Qt::Key_F6) << full << cannotWrite;
        QTest::newRow("F5 to a file, disk full") << int(Qt::Key_F5) << full << cannotWrite;
    }
    void pdfNotWrittenIsSaid()
    {
        QFETCH(int, key);
        QFETCH(QString, path);
        QFETCH(QString, reason);
        if (QDir::isRelativePath(path))
            path = m_aliases->folder() + QLatin1Char('/') + path;
        else if (!QFileInfo::exists(path))
            QSKIP("il sistema non ha /dev/full");
        const bool exists = QFileInfo::exists(path);
        ModalAnswerer answers;
        int dialogs = 1;
        if (key == Qt::Key_F6) {
            answers.then(ModalAnswerer::saveAs(path));
            // The file dialog asks whether to replace a file that is there.
            if (exists) {
                answers.then([](QWidget *window) {
                    auto *question = qobject_cast<QMessageBox *>(window);
                    QVERIFY(question);
                    question->button(QMessageBox::Yes)->click();
                });
                ++dialogs;
            }
        } else {
            m_window->printer().setOutputFormat(QPrinter::PdfFormat);
            m_window->printer().setOutputFileName(path);
            answers.then([](QWidget *window) {
                QVERIFY(qobject_cast<QPrintDialog *>(window));
                static_cast<QDialog *>(window)->accept();
            });
        }
        press(Qt::Key(key));
        QVERIFY(answers.waitForCount(dialogs + 1));
        QCOMPARE(answers.texts().last(),
                 QStringLiteral("La chiusura non è stata salvata: impossibile scrivere il file %1 "
                                "(%2).")
                     .arg(path, reason));
        QCOMPARE(answers.titles().last(), QStringLiteral("Attenzione"));
        QVERIFY(m_window->deskStatusBar()->notice().isEmpty());
        QVERIFY(!QFileInfo(path).isFile()); // /dev/full stays the device it is
        QCOMPARE(QFileInfo::exists(path), exists);
    }

    void f6AbandonedWritesNothing()
    {
        ModalAnswerer answers(Qt::Key_Escape);
        press(Qt::Key_F6);
        QVERIFY(answers.waitForCount(1));
        QCOMPARE(QDir(m_aliases->folder()).entryList({QStringLiteral("*.pdf")}), QStringList());
    }

    void f5PrintsOnThePrinterChosen()
    {
        const QString path = m_aliases->folder() + QStringLiteral("/stampa.pdf");
        m_window->printer().setOutputFormat(QPrinter::PdfFormat);
        m_window->printer().setOutputFileName(path);
        QString title;
        ModalAnswerer answers;
        answers.then([&](QWidget *window) {
            title = window->windowTitle();
            QVERIFY(qobject_cast<QPrintDialog *>(window));
            static_cast<QDialog *>(window)->accept();
        });
        press(Qt::Key_F5);
        QVERIFY(answers.waitForCount(1));
        QCOMPARE(title, QStringLiteral("Stampa della chiusura di cassa"));
        QVERIFY(QFileInfo(path).size() > 0);
        const QString text = pdfText(path);
        if (text.isEmpty())
            QSKIP("pdftotext (poppler-utils) non installato");
        QVERIFY2(text.contains(QStringLiteral("AGENZIA DI PROVA Chiusura di Cassa")),
                 qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Pagina 1 di 1")));
        QVERIFY(text.contains(QStringLiteral("Movimento netto delle colonne 2.890,50")));
    }

    // F3 opens the count on the first denomination; Enter goes from box to box, the total and
    // the comparison follow the keys, Enter on the last box ends it; F9 records what the screen
    // shows, short by 0,50, and a second F9 without a new count records nothing.
    void countAndRecordWithTheKeys()
    {
        QString firstBox, total, cashOutcome, totalDifference;
        ModalAnswerer answers;
        answers.then([&](QWidget *window) {
            QCOMPARE(window->windowTitle(), QStringLiteral("Conteggio del cassetto"));
            firstBox = QApplication::focusWidget()->objectName();
            typeAndEnter(ShortCount.mid(0, ShortCount.size() - 1));
            QTest::keyClicks(QApplication::focusWidget(), ShortCount.last());
            total = window->findChild<QLabel *>(QStringLiteral("lbTotaleContanti"))->text();
            cashOutcome = window->findChild<QLabel *>(QStringLiteral("lbEsito0"))->text();
            totalDifference =
                window->findChild<QLabel *>(QStringLiteral("lbDifferenzaComplessiva"))->text();
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        press(Qt::Key_F3);
        QVERIFY(answers.waitForCount(1));
        // Offscreen, nothing gives the window back its focus when the count closes.
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QCOMPARE(firstBox, QStringLiteral("edPezzi50000"));
        QCOMPARE(total, QStringLiteral("960,00"));
        QCOMPARE(cashOutcome, QStringLiteral("Ammanco"));
        QCOMPARE(totalDifference, QStringLiteral("Differenza complessiva in Euro: -0,50 Ammanco"));
        QCOMPARE(m_window->deskStatusBar()->notice(),
                 QStringLiteral("Conteggio fatto: F9 registra la chiusura."));
        QCOMPARE(closingCount(), 0); // counting records nothing

        press(Qt::Key_F9);
        QCOMPARE(m_window->deskStatusBar()->notice(), QStringLiteral("Chiusura n. 1 registrata."));
        const QVariantMap row = closingRow(QStringLiteral(
            "Cassa, NumeroChiusura, ContanteEuroAtteso, ContanteEuroContato, "
            "ContanteEuroDifferenza, AssegniContati, DifferenzaTotale, DaRegistrazione, "
            "ARegistrazione, Tagli"));
        QCOMPARE(row.value("Cassa").toInt(), 1);
        QCOMPARE(row.value("NumeroChiusura").toInt(), 1);
        QCOMPARE(row.value("ContanteEuroAtteso").toDouble(), 960.5);
        QCOMPARE(row.value("ContanteEuroContato").toDouble(), 960.0);
        QCOMPARE(row.value("ContanteEuroDifferenza").toDouble(), -0.5);
        QCOMPARE(row.value("AssegniContati").toInt(), 3);
        QCOMPARE(row.value("DifferenzaTotale").toDouble(), -0.5);
        QCOMPARE(row.value("DaRegistrazione").toInt(), 1);
        QCOMPARE(row.value("ARegistrazione").toInt(), 8);
        QVERIFY(row.value("Tagli").toString().startsWith(QStringLiteral("500=1;200=2;100=0;50=1")));

        // The answerer of the count answers the refusal too: a second one beside it would race
        // it for the same box.
        press(Qt::Key_F9);
        QVERIFY(answers.waitForCount(2));
        QCOMPARE(answers.texts().last(),
                 QStringLiteral("Prima di registrare la chiusura contare il cassetto di questa "
                                "cassa e giornata (F3)."));
        QCOMPARE(closingCount(), 1);
    }

    // Each box of the count takes what its figure can be, typed on either keyboard or pasted
    // alike: whole pieces up to the stated maximum, Euro with "." as the decimal comma, Lire as
    // large as the largest Euro amount; what it refuses never reaches the recorded closing. The
    // figures shown are wide enough for the largest amounts.
    void countBoxesTakeWhatTheirFigureCanBe_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("recorded");
        for (const QString &way : desk::test::operatorTextWays()) {
            QTest::addRow("cheques in Euro, decimal point, %s", qPrintable(way))
                << "edAssegniEuro" << way << "12.5"
                << "AssegnoEuroContato" << 12.5;
            QTest::addRow("cheques in Euro, two decimals, %s", qPrintable(way))
                << "edAssegniEuro" << way << "7.05"
                << "AssegnoEuroContato" << 7.05;
            QTest::addRow("€ 100 pieces, whole only, %s", qPrintable(way))
                << "edPezzi10000" << way << "1.5"
                << "ContanteEuroContato" << (way == "keys" || way == "keypad" ? 1500.0 : 0.0);
        }
        for (const char *way : {"ctrl+v", "shift+insert", "menu", "drop"}) {
            QTest::addRow("€ 100 pieces, no exponent, %s", way) << "edPezzi10000" << way << "9e18"
                                                                << "ContanteEuroContato" << 0.0;
            QTest::addRow("€ 100 pieces, beyond the maximum, %s", way)
                << "edPezzi10000" << way << "9000000000000000000"
                << "ContanteEuroContato" << 0.0;
            QTest::addRow("cash in Lire, beyond the largest, %s", way)
                << "edContanteLire" << way << "193626999999981"
                << "ContanteLireContato" << 0.0;
        }
        QTest::newRow("€ 100 pieces, the maximum") << "edPezzi10000"
                                                   << "keys"
                                                   << "9999999"
                                                   << "ContanteEuroContato" << 99999900.0;
        QTest::newRow("cash in Lire, seven digits") << "edContanteLire"
                                                    << "keys"
                                                    << "2500000"
                                                    << "ContanteLireContato" << 2500000.0;
        QTest::newRow("cheques in Lire, seven digits") << "edAssegniLire"
                                                       << "keys"
                                                       << "2500000"
                                                       << "AssegnoLireContato" << 2500000.0;
        QTest::newRow("cash in Lire, the largest") << "edContanteLire"
                                                   << "keys"
                                                   << "193626999999980"
                                                   << "ContanteLireContato" << 193626999999980.0;
        QTest::newRow("cash in Lire, groups pasted") << "edContanteLire"
                                                     << "ctrl+v"
                                                     << "2.500.000"
                                                     << "ContanteLireContato" << 2500000.0;
        QTest::newRow("cheques in Euro, the largest") << "edAssegniEuro"
                                                      << "keys"
                                                      << "99999999999,99"
                                                      << "AssegnoEuroContato" << 99999999999.99;
    }

    void countBoxesTakeWhatTheirFigureCanBe()
    {
        QFETCH(QString, box);
        QFETCH(QString, way);
        QFETCH(QString, text);
        QFETCH(QString, field);
        QFETCH(double, recorded);
        QStringList clipped;
        ModalAnswerer answers;
        answers.then([&](QWidget *window) {
            auto *target = window->findChild<Edit *>(box);
            QVERIFY(target);
            target->setFocus();
            desk::test::bringText(target, way, text);
            auto *last = window->findChild<Edit *>(QStringLiteral("edAssegniLire"));
            last->setFocus();
            for (QLabel *figure : window->findChildren<QLabel *>())
                if (figure->objectName().startsWith(QStringLiteral("lb")) &&
                    figure->fontMetrics().horizontalAdvance(figure->text()) >
                        figure->contentsRect().width() &&
                    !figure->wordWrap())
                    clipped << figure->objectName() + ": " + figure->text();
            QTest::keyClick(last, Qt::Key_Return);
        });
        press(Qt::Key_F3);
        QVERIFY(answers.waitForCount(1));
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QCOMPARE(clipped.join(" | "), QString());
        press(Qt::Key_F9);
        QCOMPARE(closingCount(), 1);
        QCOMPARE(closingRow(field).value(field).toDouble(), recorded);
    }

    void escCloses()
    {
        press(Qt::Key_Escape);
        QVERIFY(!m_window->isVisible());
    }
};

DESK_TEST_MAIN(TestClosingWindow)
#include "tst_closingwindow.moc"
