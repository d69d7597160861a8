// The second baseline of the start-up benchmark: a plain Qt program that does what any desk program
// must before its first paint, written the direct way. It links the same Qt modules as rowdesk,
// loads Qt's Italian translation, opens the books named by the alias file and reads the agency
// record, and shows a main window with a form of the size of a desk screen (sixty labelled boxes, a
// grid of rows, a status bar); it ends right after its first paint as the desk programs do under
// DESK_EXIT_AFTER_PAINT.

#include "QuitAfterPaint.h"

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QSerialPortInfo>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTranslator>

namespace {

QString agencyName()
{
    const QSettings aliases(qEnvironmentVariable("DESK_ALIASES"), QSettings::IniFormat);
    const QString folder = aliases.value(QStringLiteral("FondoDat/PATH")).toString();
    QSqlDatabase books = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"));
    books.setDatabaseName(QDir(folder).filePath(QStringLiteral("FondoDat.sqlite")));
    if (!books.open())
        qFatal("cannot open the books in %s", qPrintable(folder));
    QSqlQuery agency(books);
    if (!agency.exec(QStringLiteral("SELECT DescrizioneAG FROM IntestazioneAgenzia")) ||
        !agency.next())
        qFatal("no agency record");
    return agency.value(0).toString();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTranslator translator;
    if (translator.load(QLocale(QLocale::Italian), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&translator);
    // Linked as the desk screens link it; the call keeps the library loaded and in use.
    (void)QSerialPortInfo::standardBaudRates();

    QMainWindow window;
    auto *form = new QWidget(&window);
    auto *layout = new QGridLayout(form);
    for (int i = 0; i < 60; ++i) {
        layout->addWidget(new QLabel(QStringLiteral("Campo %1").arg(i + 1), form), i / 4,
                          (i % 4) * 2);
        layout->addWidget(new QLineEdit(form), i / 4, (i % 4) * 2 + 1);
    }
    window.setCentralWidget(form);
    window.statusBar()->showMessage(agencyName());
    window.resize(1000, 700);
    desk::bench::QuitAfterPaint quit(&window);
    app.installEventFilter(&quit);
    window.show();
    return QApplication::exec();
}
