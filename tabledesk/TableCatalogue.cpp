#include "TableCatalogue.h"

#include "runtime/store/Formats.h"
#include "runtime/store/Schema.h"
#include "runtime/store/StoreError.h"
#include "runtime/suite/CashDesk.h"
#include "runtime/suite/CashSettings.h"

#include <QDate>
#include <QLocale>

#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace desk::tabledesk {

using store::FieldType;

const CatalogueField *CatalogueTable::field(const QString &name) const
{
    for (const CatalogueField &f : fields)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    return nullptr;
}

QString CatalogueTable::codeText(const Record &record) const
{
    QStringList parts;
    for (const QString &name : code)
        parts << Catalogue::textOf(*field(name), record.value(name));
    return parts.join(QLatin1Char(' '));
}

Record CatalogueTable::newRecord() const
{
    Record record;
    for (const CatalogueField &f : fields)
        record.insert(f.name, f.today ? QVariant(QDate::currentDate()) : f.defaultValue);
    return record;
}

namespace {

// The files and the screen speak the suite's own forms whatever the system's language.
const QLocale &suiteLocale()
{
    static const QLocale italian(QLocale::Italian, QLocale::Italy);
    return italian;
}

// A field of the table's layout, its width taken from the layout so the two never differ.
class TableBuilder
{
public:
    TableBuilder(const char *name, const char *title) : m_def(store::Schema::find(name))
    {
        Q_ASSERT(m_def);
        m_table.name = QString::fromLatin1(name);
        m_table.title = QString::fromUtf8(title);
    }

    CatalogueField &add(const char *name, const char *label, FieldKind kind, int listWidth = 0)
    {
        const store::FieldDef *def = m_def->field(QString::fromLatin1(name));
        Q_ASSERT(def);
        CatalogueField f;
        f.name = def->name;
        f.label = QString::fromUtf8(label);
        f.kind = kind;
        f.width = def->size;
        // The books hold their names and descriptions in capitals, as every screen types them.
        f.upperCase = kind == FieldKind::Text;
        f.listWidth = listWidth;
        m_table.fields << f;
        return m_table.fields.last();
    }
    CatalogueField &code(const char *name, const char *label, FieldKind kind, int exact,
                         int listWidth)
    {
        CatalogueField &f = add(name, label, kind, listWidth);
        f.exact = exact;
        f.required = true;
        m_table.code << f.name;
        return f;
    }
    TableBuilder &usedBy(const char *table, QList<CodeUse::Match> matches)
    {
        m_table.usedBy << CodeUse{QString::fromLatin1(table), std::move(matches)};
        return *this;
    }
    CatalogueTable &table() { return m_table; }

private:
    const store::TableDef *m_def;
    CatalogueTable m_table;
};

CodeUse::Match match(const char *column, QStringList codeFields)
{
    return {QString::fromLatin1(column), std::move(codeFields)};
}

CatalogueField &range(CatalogueField &f, double minimum, double maximum)
{
    f.minimum = minimum;
    f.maximum = maximum;
    return f;
}

CatalogueTable agency()
{
    TableBuilder b("IntestazioneAgenzia", "Intestazione dell'agenzia");
    b.add("DescrizioneAG", "Ragione sociale", FieldKind::Text, 260).required = true;
    b.add("Indirizzo", "Indirizzo", FieldKind::Text, 200);
    b.add("Citta", "Città", FieldKind::Text, 140);
    b.add("CAP", "CAP", FieldKind::Digits).exact = 5;
    CatalogueField &province = b.add("Provincia", "Provincia", FieldKind::Text);
    province.exact = 2;
    province.upperCase = true;
    b.add("CodFisc", "Codice fiscale", FieldKind::Text).upperCase = true;
    b.add("PIva", "Partita IVA", FieldKind::Digits).exact = 11;
    CatalogueField &link = b.add("FlagCoge", "Collegamento contabilità", FieldKind::YesNo);
    link.required = true;
    link.defaultValue = QStringLiteral("NO");
    CatalogueField &reader = b.add("FlagLettore", "Lettore di assegni", FieldKind::YesNo);
    reader.required = true;
    reader.defaultValue = QStringLiteral("NO");
    CatalogueField &port =
        range(b.add("PortaCom", "Porta seriale del lettore", FieldKind::Integer), 1, 99);
    port.requiredWhen = QStringLiteral("FlagLettore=SI");
    b.add("MastroContoAgenti", "Mastro e conto agenti", FieldKind::Digits).exact = 4;
    CatalogueField &desk = b.add("CassaOperativa", "Cassa operativa", FieldKind::Integer);
    desk.readOnly = true;
    desk.defaultValue = 1;
    for (int deskNumber : {1, 2, 3, 4, 9}) {
        const QByteArray name = "NumRegCassa" + QByteArray::number(deskNumber);
        const QByteArray label = "Ultimo numero cassa " + QByteArray::number(deskNumber);
        CatalogueField &counter =
            range(b.add(name.constData(), label.constData(), FieldKind::Integer), 0,
                  std::numeric_limits<int>::max());
        counter.required = true;
        counter.defaultValue = 0;
        counter.counterDesk = deskNumber;
    }
    // The fixed rate of the Lira: shown, never changed.
    CatalogueField &euro = b.add("ValoreEuro", "Lire per un Euro", FieldKind::Number, 90);
    euro.readOnly = true;
    euro.defaultValue = 1936.27;
    // The working dates move on with the closing of the day; a new agency starts on the day
    // its record is entered.
    for (const auto &[name, label] : {std::pair{"DataDiLavoro", "Data di lavoro"},
                                      std::pair{"DataCassa4", "Data di lavoro cassa 4"},
                                      std::pair{"DataCassa9", "Data di lavoro cassa 9"}}) {
        CatalogueField &date = b.add(name, label, FieldKind::Date);
        date.readOnly = true;
        date.today = true;
    }
    b.table().singleRecord = true;
    return b.table();
}

CatalogueTable agents()
{
    TableBuilder b("Produttori", "Produttori");
    range(b.code("Codice", "Codice", FieldKind::Integer, 0, 70), 1,
          std::numeric_limits<int>::max());
    b.add("Nominativo", "Nominativo", FieldKind::Text, 300).required = true;
    b.add("Citta", "Città", FieldKind::Text, 180);
    // rowdesk writes it as the registration's withholding amount (ImpR), beside the rate 10
    // (AliR): an amount in Euro, never negative.
    CatalogueField &withholding =
        range(b.add("Ritenuta", "Ritenuta (Euro)", FieldKind::Number, 90), 0, 999999999.99);
    withholding.defaultValue = 0.0;
    b.usedBy("Movimenti", {match("Agente", {"Codice"})});
    return b.table();
}

CatalogueTable columns()
{
    TableBuilder b("DsColonne", "Colonne di cassa");
    b.code("Colonna", "Colonna", FieldKind::Text, 4, 70).upperCase = true;
    b.add("Descrizione", "Descrizione", FieldKind::Text, 260).required = true;
    range(b.add("Visualizzazione", "Posizione", FieldKind::Integer, 80), 0, 9999).required = true;
    b.usedBy("Colonne", {match("Colonna", {"Colonna"})});
    return b.table();
}

CatalogueTable ledgerReasons()
{
    TableBuilder b("CausaliMastrino", "Causali di cassa");
    b.code("Causale", "Causale", FieldKind::Text, 0, 70).upperCase = true;
    b.add("Descrizione", "Descrizione", FieldKind::Text, 320).required = true;
    b.usedBy("Movimenti", {match("CausaleMastrino", {"Causale"})});
    b.usedBy("Colonne", {match("CausaleMastrino", {"Causale"})});
    return b.table();
}

CatalogueTable bankAccounts()
{
    TableBuilder b("ContiCorrentiBancari", "Conti correnti bancari");
    b.code("ABI", "ABI", FieldKind::Digits, 4, 50);
    b.code("CAB", "CAB", FieldKind::Digits, 5, 60);
    b.code("NumeroCC", "Numero del conto", FieldKind::Text, 0, 170).upperCase = true;
    b.add("Descrizione", "Descrizione", FieldKind::Text, 280).required = true;
    CatalogueField &ragioneria =
        range(b.add("Ragioneria", "Ragioneria", FieldKind::Integer, 70), 0, 99);
    ragioneria.required = true;
    ragioneria.defaultValue = 1;
    b.usedBy("Finanziario", {match("ABICAB", {"ABI", "CAB"}), match("NumeroCC", {"NumeroCC"})});
    return b.table();
}

CatalogueTable banks()
{
    TableBuilder b("Abi", "Banche e sportelli (ABI)");
    b.code("ABI", "ABI", FieldKind::Digits, 4, 50);
    b.code("CAB", "CAB", FieldKind::Digits, 5, 60);
    b.add("Banca", "Banca (sulla riga del CAB 00000)", FieldKind::Text, 280).upperCase = true;
    b.add("Filiale", "Sportello", FieldKind::Text, 280).upperCase = true;
    b.usedBy("Assegni", {match("ABI", {"ABI"}), match("CAB", {"CAB"})});
    return b.table();
}

CatalogueTable accountingReasons()
{
    TableBuilder b("CausaliCoge", "Causali contabili");
    b.code("Codice", "Codice", FieldKind::Text, 3, 60).upperCase = true;
    b.add("Classe", "Classe", FieldKind::Text, 50).upperCase = true;
    b.add("Descrizione", "Descrizione", FieldKind::Text, 260).required = true;
    for (const auto &[letter, account, label] : {std::tuple{"DaAv1", "Conto1", "partita"},
                                                 std::tuple{"DaAv2", "Conto2", "contropartita"}}) {
        const QByteArray letterLabel = QByteArray("Dare/Avere ") + label + " (d/a)";
        const QByteArray accountLabel = QByteArray("Conto ") + label;
        CatalogueField &side = b.add(letter, letterLabel.constData(), FieldKind::Letter, 40);
        side.choices = QStringLiteral("da");
        side.required = true;
        CatalogueField &code = b.add(account, accountLabel.constData(), FieldKind::Digits, 90);
        code.exact = 8; // mastro 2, conto 2, sottoconto 4
        code.required = true;
    }
    b.usedBy("Coge", {match("Causale", {"Codice"})});
    return b.table();
}

CatalogueTable chartOfAccounts()
{
    TableBuilder b("PianoConti", "Piano dei conti");
    b.code("Mastro", "Mastro", FieldKind::Digits, 2, 60);
    b.code("Conto", "Conto e sottoconto", FieldKind::Digits, 6, 90);
    b.add("Descrizione", "Descrizione", FieldKind::Text, 300).required = true;
    CatalogueField &kind =
        b.add("Tipo", "Tipo (M mastro, C conto, S sottoconto)", FieldKind::Letter, 50);
    kind.choices = QStringLiteral("MCS");
    kind.required = true;
    b.usedBy("Coge", {match("Conto", {"Mastro", "Conto"})});
    b.usedBy("Coge", {match("Contropartita", {"Mastro", "Conto"})});
    return b.table();
}

CatalogueTable cardCircuits()
{
    TableBuilder b("CircuitiCarta", "Circuiti delle carte di pagamento");
    b.code("Circuito", "Circuito", FieldKind::Text, 0, 140).upperCase = true;
    // The circuits' own spellings, "PagoBANCOMAT", "Visa": kept as typed.
    CatalogueField &description = b.add("Descrizione", "Descrizione", FieldKind::Text, 280);
    description.required = true;
    description.upperCase = false;
    b.usedBy("PagamentiCarta", {match("Circuito", {"Circuito"})});
    return b.table();
}

// A terminal's acquirer pays its card totals into the account given; the desk it stands at is
// proposed there.
CatalogueTable cardTerminals()
{
    TableBuilder b("TerminaliPos", "Terminali POS");
    b.code("Terminale", "Terminale", FieldKind::Text, 0, 100).upperCase = true;
    b.add("Descrizione", "Descrizione", FieldKind::Text, 260).required = true;
    for (const auto &[name, label, kind, exact, listWidth] :
         {std::tuple{"ABI", "ABI del conto di accredito", FieldKind::Digits, 4, 50},
          std::tuple{"CAB", "CAB del conto di accredito", FieldKind::Digits, 5, 60},
          std::tuple{"NumeroCC", "Numero del conto di accredito", FieldKind::Text, 0, 170}}) {
        CatalogueField &account = b.add(name, label, kind, listWidth);
        account.exact = exact;
        account.required = true;
    }
    CatalogueField &desk = b.add("Cassa", "Cassa (0: nessuna)", FieldKind::Integer, 60);
    desk.required = true;
    desk.defaultValue = 0;
    desk.deskOrNone = true;
    b.usedBy("PagamentiCarta", {match("Terminale", {"Terminale"})});
    return b.table();
}

CatalogueTable zones()
{
    TableBuilder b("Zone", "Zone");
    b.code("Zona", "Zona", FieldKind::Text, 0, 60).upperCase = true;
    b.add("Descrizione", "Descrizione", FieldKind::Text, 300).required = true;
    b.usedBy("Movimenti", {match("Zona", {"Zona"})});
    b.usedBy("Titoli", {match("Zona", {"Zona"})});
    return b.table();
}

// The cash the law allows: one record of limits, and the category of each branch collected.
CatalogueTable cashRules()
{
    using suite::CashSettings;
    TableBuilder b("RegoleContante", "Limiti del contante");
    CatalogueField &limit =
        range(b.add("LimiteRegistrazione", "Contante massimo per registrazione (Euro)",
                    FieldKind::Number, 150),
              0.01, 999999999.99);
    limit.required = true;
    limit.defaultValue = CashSettings::DefaultRegistrationLimit;
    CatalogueField &warn =
        b.add("SoloAvviso", "Solo avviso invece del rifiuto", FieldKind::YesNo, 90);
    warn.required = true;
    warn.defaultValue = QStringLiteral("NO");
    CatalogueField &threshold =
        range(b.add("SogliaChiusura", "Contante elencato nella chiusura oltre (Euro)",
                    FieldKind::Number, 150),
              0, 999999999.99);
    threshold.required = true;
    threshold.defaultValue = CashSettings::DefaultClosingThreshold;
    CatalogueField &yearly =
        range(b.add("LimiteAnnuoDanni", "Contante annuo per contratto, altri rami danni (Euro)",
                    FieldKind::Number, 150),
              0, 999999999.99);
    yearly.required = true;
    yearly.defaultValue = CashSettings::DefaultYearlyContractLimit;
    b.table().singleRecord = true;
    return b.table();
}

CatalogueTable cashBranches()
{
    TableBuilder b("RamiContante", "Rami e contante");
    b.code("Ramo", "Ramo", FieldKind::Digits, 2, 60); // as the bill window takes it
    b.add("Descrizione", "Descrizione", FieldKind::Text, 260).required = true;
    CatalogueField &category =
        b.add("Categoria", "Categoria (R r.c. auto, D altri danni, V vita)", FieldKind::Letter, 70);
    category.choices = QStringLiteral("RDV");
    category.required = true;
    b.usedBy("Titoli", {match("Ramo", {"Ramo"})});
    return b.table();
}

QString kindName(const CatalogueField &field)
{
    switch (field.kind) {
    case FieldKind::Digits:
        return field.exact > 0 ? QStringLiteral("di %1 cifre").arg(field.exact)
                               : QStringLiteral("di sole cifre");
    case FieldKind::Integer:
        return QStringLiteral("un numero intero");
    case FieldKind::Number:
        return QStringLiteral("un numero (con la virgola per i decimali)");
    case FieldKind::Date:
        return QStringLiteral("una data gg/mm/aaaa");
    default:
        return {};
    }
}

QString rangeText(const CatalogueField &field)
{
    if (field.maximum >= std::numeric_limits<int>::max())
        return QStringLiteral("almeno %1").arg(store::numberToText(field.minimum, suiteLocale()));
    return QStringLiteral("tra %1 e %2")
        .arg(store::numberToText(field.minimum, suiteLocale()),
             store::numberToText(field.maximum, suiteLocale()));
}

bool outOfRange(const CatalogueField &field, double value)
{
    return (field.minimum != 0 || field.maximum != 0) &&
           (value < field.minimum || value > field.maximum);
}

} // namespace

namespace Catalogue {

const QList<CatalogueTable> &tables()
{
    static const QList<CatalogueTable> all{
        agency(),       agents(),       columns(),           ledgerReasons(),
        bankAccounts(), banks(),        accountingReasons(), chartOfAccounts(),
        zones(),        cardCircuits(), cardTerminals(),     cashRules(),
        cashBranches()};
    return all;
}

const CatalogueTable *find(const QString &name)
{
    for (const CatalogueTable &table : tables())
        if (table.name.compare(store::Schema::baseName(name), Qt::CaseInsensitive) == 0)
            return &table;
    return nullptr;
}

QString textOf(const CatalogueField &field, const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (field.kind) {
    case FieldKind::Integer:
        return QString::number(value.toLongLong());
    case FieldKind::Number:
        return store::numberToText(value.toDouble(), suiteLocale());
    case FieldKind::Date:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    default:
        return value.toString();
    }
}

QVariant valueOf(const CatalogueField &field, const QString &typed, QString *problem)
{
    const auto refuse = [problem](const QString &why) {
        *problem = why;
        return QVariant();
    };
    problem->clear();
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        if (field.required)
            return refuse(QStringLiteral("il campo \"%1\" è obbligatorio").arg(field.label));
        return QVariant();
    }
    const auto wrongKind = [&] {
        return refuse(QStringLiteral("\"%1\" non è %2").arg(text, kindName(field)));
    };
    switch (field.kind) {
    case FieldKind::Text:
    case FieldKind::Digits: {
        const QString value = field.upperCase ? text.toUpper() : text;
        for (QChar c : value)
            if (c.category() == QChar::Other_Control)
                return refuse(QStringLiteral("il campo \"%1\" contiene un a capo o un altro "
                                             "carattere di controllo")
                                  .arg(field.label));
        if (field.kind == FieldKind::Digits)
            for (QChar c : value)
                if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                    return wrongKind();
        if (field.exact > 0 && value.size() != field.exact)
            return refuse(QStringLiteral("\"%1\" ha %2 caratteri, il campo \"%3\" ne vuole %4")
                              .arg(value)
                              .arg(value.size())
                              .arg(field.label)
                              .arg(field.exact));
        if (field.width > 0 && value.size() > field.width)
            return refuse(QStringLiteral("\"%1\" ha %2 caratteri, il campo \"%3\" ne ammette %4")
                              .arg(value)
                              .arg(value.size())
                              .arg(field.label)
                              .arg(field.width));
        return value;
    }
    case FieldKind::Integer: {
        bool ok = false;
        const qlonglong value = text.toLongLong(&ok);
        if (!ok || value < std::numeric_limits<int>::min() ||
            value > std::numeric_limits<int>::max())
            return wrongKind();
        if (outOfRange(field, double(value)))
            return refuse(QStringLiteral("il campo \"%1\" deve essere %2, non %3")
                              .arg(field.label, rangeText(field), text));
        if (field.deskOrNone && value != 0 && !suite::isDesk(int(value)))
            return refuse(QStringLiteral("il campo \"%1\" vale 0 (nessuna cassa) o una cassa "
                                         "dell'agenzia (%2), non %3")
                              .arg(field.label, suite::desksText(), text));
        return int(value);
    }
    case FieldKind::Number: {
        // The decimal comma only: a dot would be read as the thousands' separator.
        bool ok = false;
        const double value = store::parseNumber(text, &ok, suiteLocale());
        if (!ok || !std::isfinite(value) || text.contains(QLatin1Char('.')))
            return wrongKind();
        if (std::abs(value * 100 - std::round(value * 100)) > 1e-6)
            return refuse(QStringLiteral("\"%1\" ha più di due decimali").arg(text));
        if (outOfRange(field, value))
            return refuse(QStringLiteral("il campo \"%1\" deve essere %2, non %3")
                              .arg(field.label, rangeText(field), text));
        return value;
    }
    case FieldKind::Date: {
        const QDate value = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
        if (!value.isValid())
            return wrongKind();
        return value;
    }
    case FieldKind::YesNo: {
        const QString value = text.toUpper();
        if (value != QLatin1String("SI") && value != QLatin1String("NO"))
            return refuse(QStringLiteral("il campo \"%1\" vale SI oppure NO, non \"%2\"")
                              .arg(field.label, text));
        return value;
    }
    case FieldKind::Letter: {
        for (const QChar choice : field.choices)
            if (text.compare(QString(choice), Qt::CaseInsensitive) == 0)
                return QString(choice);
        QStringList letters;
        for (const QChar choice : field.choices)
            letters << QString(choice);
        return refuse(QStringLiteral("il campo \"%1\" vale %2, non \"%3\"")
                          .arg(field.label, letters.join(QStringLiteral(" o ")), text));
    }
    }
    return wrongKind();
}

QList<FieldProblem> checkRecord(const CatalogueTable &table, const Record &record)
{
    QList<FieldProblem> problems;
    for (const CatalogueField &f : table.fields) {
        if (f.requiredWhen.isEmpty())
            continue;
        const QString other = f.requiredWhen.section(QLatin1Char('='), 0, 0);
        const QString wanted = f.requiredWhen.section(QLatin1Char('='), 1);
        const QVariant value = record.value(f.name);
        if (record.value(other).toString() == wanted && (value.isNull() || !value.isValid()))
            problems << FieldProblem{f.name, QStringLiteral("con \"%1\" a %2 il campo \"%3\" è "
                                                            "obbligatorio")
                                                 .arg(table.field(other)->label, wanted, f.label)};
    }
    return problems;
}

} // namespace Catalogue

} // namespace desk::tabledesk
