#include "runtime/frame/DeskApplication.h"
#include "runtime/store/StoreError.h"
#include "runtime/suite/ProgramCaption.h"
#include "tests/support/ModalAnswerer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

using namespace desk::suite;
using namespace desk::frame;
using desk::test::ModalAnswerer;

namespace {

enum class Failure { Store, Standard, Other };

// A box whose F9 handler fails the way the table store or a conversion can.
class FailingBox : public QLineEdit
{
public:
    explicit FailingBox(Failure failure) : m_failure(failure) {}

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() != Qt::Key_F9)
            return QLineEdit::keyPressEvent(event);
        switch (m_failure) {
        case Failure::Store:
            throw desk::store::StoreError(QStringLiteral("Record bloccato da un altro utente"),
                                          desk::store::StoreError::Kind::RecordLocked);
        case Failure::Standard:
            throw std::invalid_argument("'12,3,4' non è un numero valido");
        case Failure::Other:
            throw 42;
        }
    }

private:
    Failure m_failure;
};

} // namespace

class DeskApplicationTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setProgramCaption(QStringLiteral("Operazioni su Colonne")); }

    void escapedErrorIsShownAndTheProgramGoesOn_data()
    {
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("message");
        QTest::newRow("store error") << Failure::Store << "Record bloccato da un altro utente";
        QTest::newRow("standard exception")
            << Failure::Standard << "'12,3,4' non è un numero valido";
        QTest::newRow("anything else") << Failure::Other << "Errore imprevisto.";
    }
    void escapedErrorIsShownAndTheProgramGoesOn()
    {
        QFETCH(Failure, failure);
        QFETCH(QString, message);
        FailingBox box(failure);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));

        ModalAnswerer answers;
        QTest::keyClick(&box, Qt::Key_F9);
        QCOMPARE(answers.texts(), QStringList{message});
        QCOMPARE(answers.titles(), QStringList{"Operazioni su Colonne"});
        QCOMPARE(answers.seen().first().icon, QMessageBox::Critical);

        QTest::keyClicks(&box, "AB");
        QCOMPARE(box.text(), QString("AB"));
    }

    void speaksItalian()
    {
        QCOMPARE(QLocale().language(), QLocale::Italian);
        QCOMPARE(QLocale().territory(), QLocale::Italy);
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove('&'), QString("Sì"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove('&'), QString("Annulla"));
    }
};

int main(int argc, char **argv)
{
    DeskApplication app(argc, argv);
    DeskApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_deskapplication.moc"
