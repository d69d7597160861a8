#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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

// What each CMake target links, as the tree's CMakeLists name it (desk_library's LIBS,
// target_link_libraries).
QHash<QString, QStringList> linkedLibraries()
{
    static const QRegularExpression call(
        QStringLiteral("(desk_library|target_link_libraries)\\(([^)]*)\\)"));
    static const QSet<QString> keywords{QStringLiteral("LIBS"), QStringLiteral("PUBLIC"),
                                        QStringLiteral("PRIVATE"), QStringLiteral("INTERFACE")};
    QHash<QString, QStringList> links;
    QDirIterator files(SourceDir, {QStringLiteral("CMakeLists.txt")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.contains(QStringLiteral("/build")) || path.contains(QStringLiteral("/tests/")))
            continue;
        for (const QRegularExpressionMatch &m : call.globalMatch(readFile(path))) {
            QStringList words = m.captured(2).simplified().split(QLatin1Char(' '));
            const QString target = words.takeFirst();
            for (const QString &word : words)
                if (!keywords.contains(word))
                    links[target] << word;
        }
    }
    return links;
}

// The target a word of the links column stands for: "store" for runtime_store, "Widgets" for
// Qt6::Widgets, a library's own name otherwise.
QStringList targetsNamed(const QString &word, const QHash<QString, QStringList> &links)
{
    for (const QString &name : {QStringLiteral("runtime_") + word, word + QStringLiteral("_lib"),
                                word, QStringLiteral("Qt6::") + word}) {
        if (links.contains(name) || name.startsWith(QStringLiteral("Qt6::")))
            return {name};
    }
    return {};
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

    // The folders' table says what each library links: every library its CMake target links is
    // named there, or linked by one named there; every name stands for something it links.
    void linksColumnIsWhatTheTargetsLink()
    {
        const QHash<QString, QStringList> links = linkedLibraries();
        const QHash<QString, QString> otherNames{
            {QStringLiteral("SQLite"), QStringLiteral("SQLite::SQLite3")},
            {QStringLiteral("pxlib"), QStringLiteral("PkgConfig::PXLIB")},
            {QStringLiteral("libcrypto"), QStringLiteral("OpenSSL::Crypto")}};
        static const QRegularExpression target(QStringLiteral("`([a-z_]+)`"));
        static const QRegularExpression word(QStringLiteral("[A-Za-z]+"));
        QStringList faults;
        int rows = 0;
        const QString document = readFile(SourceDir + QStringLiteral("/docs/architecture.md"));
        for (const QString &line : document.split(QLatin1Char('\n'))) {
            const QStringList cells = line.split(QLatin1Char('|'));
            if (cells.size() != 6 || !cells.at(1).trimmed().startsWith(QLatin1Char('`')))
                continue;
            const QString linksCell = cells.at(4);
            if (linksCell.contains(QStringLiteral("the above")))
                continue; // the programs' folders link what lies above them in the table
            QStringList own;
            for (const QRegularExpressionMatch &m : target.globalMatch(cells.at(2)))
                if (links.contains(m.captured(1)))
                    own << m.captured(1);
            if (own.isEmpty())
                continue;
            ++rows;
            // What the names stand for, and all that those link in turn.
            QStringList reached = own;
            QStringList named;
            // A remark in brackets names nothing, as "(no widgets)"; it may tell a library
            // linked on one system only.
            static const QRegularExpression remark(QStringLiteral("\\([^)]*\\)"));
            const QString names = QString(linksCell).remove(remark);
            for (const QRegularExpressionMatch &m : word.globalMatch(names)) {
                const QString name = m.captured(0);
                if (name == QLatin1String("Qt")) // Qt's own libraries, any of them
                    continue;
                const QStringList stands = otherNames.contains(name)
                                               ? QStringList{otherNames.value(name)}
                                               : targetsNamed(name, links);
                bool linked = false;
                for (const QString &t : own)
                    linked = linked || links.value(t).contains(stands.value(0));
                for (const QString &t : own)
                    for (const QString &l : links.value(t))
                        linked = linked || links.value(l).contains(stands.value(0));
                if (stands.isEmpty() || !linked)
                    faults << own.first() + QStringLiteral(" does not link ") + name;
                named << stands;
            }
            for (qsizetype i = 0; i < named.size(); ++i) // the closure of what is named
                for (const QString &l : links.value(named.at(i)))
                    if (!named.contains(l))
                        named << l;
            reached << named;
            const bool anyQt = linksCell.contains(QStringLiteral("Qt"));
            for (const QString &t : own)
                for (const QString &l : links.value(t))
                    if (!reached.contains(l) && !linksCell.contains(l) &&
                        !(anyQt && l.startsWith(QStringLiteral("Qt6::"))))
                        faults << t + QStringLiteral(" links ") + l + QStringLiteral(", not named");
        }
        QVERIFY(rows > 10);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // The data module owns its tables: a screen of the desk programs or of their accounting link
    // (a window, a frame, a dialog, a search, or a part of one in a file of its own) binds its
    // boxes to them and changes their rows only through the data module's verbs, never by
    // appending, storing, editing, deleting or setting a value itself, a field's included.
    void screensChangeNoRowThemselves_data()
    {
        QTest::addColumn<QString>("folder");
        for (const char *folder :
             {"rowdesk", "slipdesk", "stubdesk", "premiums", "settlement", "ledger"})
            QTest::newRow(folder) << QString::fromLatin1(folder);
    }

    void screensChangeNoRowThemselves()
    {
        QFETCH(QString, folder);
        static const QRegularExpression screen(
            QStringLiteral("(Window|Frame|Dialog|Search)\\.cpp$"));
        // A screen's part in a file of its own, as the financial transfer's card line.
        static const QRegularExpression screenMember(
            QStringLiteral("^\\S.*\\b\\w+(Window|Frame|Dialog|Search)::\\w+\\("),
            QRegularExpression::MultilineOption);
        static const QRegularExpression rowChange(QStringLiteral(
            "(\\w+)(\\(\\))?\\.(append|insert|post|remove|edit|setValue|emptyTable|cancel|"
            "checkBrowseMode)\\("));
        static const QRegularExpression fieldChange(
            QStringLiteral("fieldByName\\(.*\\)\\.(setValue|setText|clear)\\("));
        QStringList screens;
        QStringList faults;
        const QDir dir(SourceDir + QLatin1Char('/') + folder);
        for (const QString &name : dir.entryList({QStringLiteral("*.cpp")}, QDir::Files)) {
            const QString text = readFile(dir.filePath(name));
            if (!screen.match(name).hasMatch() && !screenMember.match(text).hasMatch())
                continue;
            screens << name;
            const QStringList lines = text.split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const auto fault = [&] {
                    faults << QStringLiteral("%1/%2:%3: %4")
                                  .arg(folder, name)
                                  .arg(i + 1)
                                  .arg(lines.at(i).trimmed());
                };
                for (const QRegularExpressionMatch &m : rowChange.globalMatch(lines.at(i))) {
                    if (m.captured(1) != QLatin1String("chequeReader")) // the reader, no table
                        fault();
                }
                if (fieldChange.match(lines.at(i)).hasMatch())
                    fault();
            }
        }
        QVERIFY2(!screens.isEmpty(), qPrintable(folder + QStringLiteral(": no screen found")));
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // Keys are taken one way (controls::KeyFilter): above runtime/ nothing filters events itself.
    void keysAreTakenOneWay()
    {
        QStringList faults;
        static const QRegularExpression ownFilter(
            QStringLiteral("\\beventFilter\\(|installEventFilter\\(|\\bonKey(Down|Up)\\b"));
        for (const char *folder :
             {"rowdesk", "slipdesk", "stubdesk", "premiums", "settlement", "ledger", "closedesk",
              "journaldesk", "tabledesk", "menu", "admin"}) {
            const QDir dir(SourceDir + QLatin1Char('/') + QString::fromLatin1(folder));
            for (const QString &name :
                 dir.entryList({QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files)) {
                if (ownFilter.match(readFile(dir.filePath(name))).hasMatch())
                    faults << QString::fromLatin1(folder) + QLatin1Char('/') + name;
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }
};

QTEST_GUILESS_MAIN(TestArchitecture)
#include "tst_architecture.moc"
