// deskadmin: the administrator's command. Sets up the aliases and tables, loads the demo agency,
// and checks the cheque reader.

#include "admin/AdminCommands.h"
#include "admin/BooksCheck.h"
#include "admin/LegacyImport.h"
#include "admin/PeriodCommand.h"
#include "admin/ReaderDiagnostic.h"
#include "admin/ReportCommand.h"
#include "admin/TablesCommands.h"

#include "runtime/store/Database.h"
#include "runtime/store/StoreError.h"
#include "runtime/suite/VersionOption.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>
#include <memory>

using namespace desk;

namespace {

constexpr int ExitUsage = 2;
constexpr int ExitStoreError = 1;

const char *const Usage =
    "uso: deskadmin setup | init | demo | backup [FILE | --to DEST] |\n"
    "       restore FILE | restore --from DEST [COPIA] | verify-backup [--from DEST [COPIA]] |\n"
    "       check ... | seal | reader N | import CARTELLA [--replace] | report ... |\n"
    "       close-period ... |\n"
    "       export TABELLA FILE.csv | load TABELLA FILE.csv [--replace] | changes [TABELLA]\n"
    "  setup      scrive il file degli alias se manca, crea le tabelle e al primo avvio\n"
    "             carica l'agenzia dimostrativa\n"
    "  init       crea le tabelle mancanti dei due alias (i dati presenti restano intatti)\n"
    "  demo       carica l'agenzia dimostrativa nelle tabelle vuote\n"
    "  backup [FILE]\n"
    "             copia l'archivio FondoDat in FILE, o in un file datato nella cartella\n"
    "             delle copie (BACKUP nel file degli alias, altrimenti accanto all'archivio)\n"
    "  backup --to DEST\n"
    "             copia l'archivio lontano da esso: DEST è una cartella (un altro disco, una\n"
    "             cartella montata; cifrata con age se c'è BACKUP_RECIPIENT) o un repository\n"
    "             restic (restic:/percorso, sftp:...; password da BACKUP_PASSWORD_FILE)\n"
    "  restore FILE\n"
    "             rimette al suo posto l'archivio FondoDat copiato in FILE, dopo averne\n"
    "             controllato la copia e conservato l'archivio attuale nella cartella delle\n"
    "             copie; rifiutato finché un programma della suite ha l'archivio aperto\n"
    "  restore --from DEST [COPIA]\n"
    "             lo stesso con una copia presa da DEST: l'istantanea restic o il file\n"
    "             indicati, altrimenti la più recente\n"
    "  verify-backup [--from DEST [COPIA]]\n"
    "             ripristina in un luogo di prova l'ultima copia (e l'ultima in BACKUP_TO),\n"
    "             o quella di DEST, la controlla come il ripristino e ne registra l'esito\n"
    "  check [--desk N] [--head [CASSA/]N:SIGILLO] [--against COPIA]\n"
    "             controlla l'archivio FondoDat: integrità, numeri, righe, totali, sigilli,\n"
    "             chiusure; con --head se porta ancora alla testa stampata su una chiusura,\n"
    "             con --against se prosegue ancora la catena di una copia precedente\n"
    "  seal       sigilla le registrazioni che non hanno sigillo (registrate prima dei\n"
    "             sigilli o importate)\n"
    "  reader N   legge gli assegni dal lettore sulla porta seriale N e li stampa\n"
    "  import CARTELLA [--replace]\n"
    "             porta nelle tabelle le tabelle Paradox dell'archivio precedente\n"
    "  report [--desk N] [--date AAAA-MM-GG] [--pdf FILE]\n"
    "             stampa la chiusura della giornata di una cassa (senza data, la sua data di\n"
    "             lavoro), o la scrive in PDF\n"
    "  report [--desk N] --counted K [--date AAAA-MM-GG] [--pdf FILE]\n"
    "             ristampa la chiusura registrata numero K della cassa, com'era\n"
    "  report [--desk N] --period K [--pdf FILE]\n"
    "             ristampa la chiusura del mese o dell'anno numero K della cassa, com'era\n"
    "  report [--desk N] --list [--date AAAA-MM-GG]\n"
    "             elenca le chiusure registrate della cassa, poi quelle dei mesi e degli anni\n"
    "             (senza --desk, la cassa di questa postazione)\n"
    "  close-period [--desk N] --month AAAA-MM | --year AAAA\n"
    "             registra la chiusura del mese o dell'anno della cassa, una volta sola e\n"
    "             quando ogni sua giornata è chiusa, e la stampa\n"
    "  export TABELLA FILE.csv\n"
    "             scrive una tabella dell'agenzia (Produttori, Abi, ...) in un file CSV\n"
    "  load TABELLA FILE.csv [--replace]\n"
    "             carica una tabella dell'agenzia da un file CSV; una tabella che contiene\n"
    "             già righe resta com'è, salvo con --replace\n"
    "  changes [TABELLA]\n"
    "             elenca le modifiche registrate alle tabelle dell'agenzia\n";

// The port number of `reader N`; 0 when the arguments are not that command.
int readerPort(const QStringList &args)
{
    if (args.size() != 2 || args[0] != QLatin1String("reader"))
        return 0;
    bool ok = false;
    const int port = args[1].toInt(&ok);
    return ok && port > 0 ? port : 0;
}

int usage(QTextStream &err)
{
    err << Usage;
    return ExitUsage;
}

int run(const QStringList &args, QTextStream &out, QTextStream &err)
{
    if (const int port = readerPort(args))
        return admin::runReaderDiagnostic(port, out);
    if (args.value(0) == QLatin1String("import"))
        return admin::runImport(args.mid(1), out, err);
    if (args.value(0) == QLatin1String("export"))
        return admin::runExport(args.mid(1), out, err);
    if (args.value(0) == QLatin1String("load"))
        return admin::runLoad(args.mid(1), out, err);
    if (args.value(0) == QLatin1String("changes"))
        return admin::runChanges(args.mid(1), out, err);
    if (args.value(0) == QLatin1String("report"))
        return admin::runReport(args, out, err);
    if (args.value(0) == QLatin1String("close-period"))
        return admin::runClosePeriod(args, out, err);
    const bool from = args.value(1) == QLatin1String("--from");
    if (args.value(0) == QLatin1String("restore") && from &&
        (args.size() == 3 || args.size() == 4)) {
        admin::runRestoreFrom(args[2], args.value(3), out);
        return 0;
    }
    if (args.value(0) == QLatin1String("restore") && args.size() == 2 && !from) {
        admin::runRestore(args[1], out);
        return 0;
    }
    if (args.value(0) == QLatin1String("check"))
        return admin::BooksCheck::command(args, out, err);
    if (args.value(0) == QLatin1String("verify-backup") &&
        (args.size() == 1 || (from && (args.size() == 3 || args.size() == 4))))
        return admin::runVerifyBackup(args.value(2), args.value(3), out);
    if (args.value(0) == QLatin1String("backup") && args.size() == 3 &&
        args[1] == QLatin1String("--to")) {
        admin::runBackupTo(args[2], out);
        return 0;
    }
    if (args.value(0) == QLatin1String("backup") && args.size() <= 2 &&
        !args.value(1).startsWith(QLatin1String("--"))) {
        admin::runBackup(args.value(1), out);
        return 0;
    }
    if (args.size() != 1)
        return usage(err);
    const QString &command = args[0];
    if (command == QLatin1String("setup"))
        admin::runSetup(out);
    else if (command == QLatin1String("init"))
        admin::runInit(out);
    else if (command == QLatin1String("demo"))
        admin::runDemo(out);
    else if (command == QLatin1String("seal"))
        admin::runSeal(out);
    else
        return usage(err);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (desk::suite::answerVersionOption(argc, argv, "deskadmin"))
        return 0;
    std::unique_ptr<QCoreApplication> app;
    QStringList given;
    for (int i = 1; i < argc; ++i)
        given << QString::fromLocal8Bit(argv[i]);
    if (admin::reportWritesPdf(given)) {
        // A PDF is painted, with fonts, but never shown: no display is needed.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    int status = 0;
    try {
        status = run(app->arguments().mid(1), out, err);
    } catch (const store::StoreError &e) {
        err << QStringLiteral("deskadmin: ") << e.message() << Qt::endl;
        if (e.kind() == store::StoreError::Kind::TableMissing)
            err << QStringLiteral("Creare prima le tabelle con \"deskadmin init\".") << Qt::endl;
        status = ExitStoreError;
    }
    // The connections go before the application object that their drivers belong to.
    store::Database::closeAll();
    return status;
}
