#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {

const QString SourceDir = QStringLiteral(DESK_SOURCE_DIR);

QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// The source units a row of the posting path's table in docs/architecture.md names, in backticks
// after the figure ("`slipdesk/SlipDeskWindow`, ...").
QStringList documentedUnits(const QString &rowTitle)
{
    const QString document = readFile(SourceDir + QStringLiteral("/docs/architecture.md"));
    for (const QString &line : document.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("| ") + rowTitle + QStringLiteral(" |")))
            continue;
        const QString after = line.section(QLatin1Char('|'), 3, 3);
        QStringList units;
        static const QRegularExpression unit(QStringLiteral("`([a-z/]+/[A-Za-z]+)`"));
        for (const QRegularExpressionMatch &m : unit.globalMatch(after))
            units << m.captured(1);
        return units;
    }
    return {};
}

QString folderOf(const QString &unit)
{
    return unit.section(QLatin1Char('/'), 0, -2);
}

} // namespace

// The posting path of slipdesk's F9 as docs/architecture.md lists it is the one the code takes: a
// unit on it reaching a folder the document does not name fails here, as does a unit it names
// that is not there.
class TestArchitecture : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void postingPathNamesEveryFolderItReaches_data()
    {
        QTest::addColumn<QString>("rowTitle");
        QTest::newRow("always") << QStringLiteral("files crossed (always)");
        QTest::newRow("when asked") << QStringLiteral("files crossed when asked");
    }

    void postingPathNamesEveryFolderItReaches()
    {
        QFETCH(QString, rowTitle);
        const QStringList units = documentedUnits(rowTitle);
        QVERIFY2(!units.isEmpty(), qPrintable(rowTitle + QStringLiteral(": no files listed")));
        QSet<QString> folders; // those the path crosses, always or when asked
        for (const QString &row :
             {QStringLiteral("files crossed (always)"), QStringLiteral("files crossed when asked"),
              QStringLiteral("folders reached by their includes, not run")}) {
            for (const QString &unit : documentedUnits(row))
                folders.insert(folderOf(unit));
        }

        static const QRegularExpression include(QStringLiteral("^#include \"([^\"]+)\""),
                                                QRegularExpression::MultilineOption);
        QStringList faults;
        for (const QString &unit : units) {
            bool present = false;
            for (const QString &suffix : {QStringLiteral(".h"), QStringLiteral(".cpp")}) {
                const QString path = SourceDir + QLatin1Char('/') + unit + suffix;
                if (!QFileInfo::exists(path))
                    continue;
                present = true;
                for (const QRegularExpressionMatch &m : include.globalMatch(readFile(path))) {
                    const QString included = m.captured(1);
                    // A header beside the unit is named without its folder.
                    const QString reached = included.contains(QLatin1Char('/'))
                                                ? included
                                                : folderOf(unit) + QLatin1Char('/') + included;
                    if (!QFileInfo::exists(SourceDir + QLatin1Char('/') + reached))
                        continue; // Qt's and the system's own
                    const QString folder = folderOf(reached);
                    if (!folders.contains(folder))
                        faults << unit + suffix + QStringLiteral(" reaches ") + folder;
                }
            }
            if (!present)
                faults << unit + QStringLiteral(" is not in the tree");
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }
};

QTEST_GUILESS_MAIN(TestArchitecture)
#include "tst_architecture.moc"
