#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace desk::tabledesk {

// How the text of a field is read and checked.
enum class FieldKind {
    Text,    // any characters, up to the width
    Digits,  // digits only (ABI, CAB, CAP, account codes)
    Integer, // a whole number
    Number,  // decimal comma, no more than two decimals
    Date,    // dd/MM/yyyy
    YesNo,   // "SI" or "NO"
    Letter   // one of the letters in choices
};

// One field of an agency table as the programs that read it need it.
struct CatalogueField
{
    QString name;  // stored name
    QString label; // the operator's caption
    FieldKind kind = FieldKind::Text;
    int width = 0; // the most characters (text, digits)
    int exact = 0; // exactly this many characters when given (0: any up to width)
    bool required = false;
    bool upperCase = false;  // typed and kept in capitals
    bool readOnly = false;   // shown, never changed here
    double minimum = 0;      // numbers and integers
    double maximum = 0;      // 0 and 0: no range
    QString choices;         // Letter: the letters allowed
    QVariant defaultValue;   // of a new row
    bool today = false;      // a new row takes the day it is made instead
    int counterDesk = 0;     // a registration counter: the cash desk it numbers
    bool deskOrNone = false; // an integer naming one of the agency's cash desks, or 0 for none
    int listWidth = 0;       // pixels in the list of the table's rows; 0: not listed
    QString requiredWhen;    // "FlagLettore=SI": required when that field holds that text
};

// Where the posted registrations use a row's code: columns of a books table, each compared with
// the row's code fields written one after the other (Finanziario's ABICAB is ABI then CAB).
struct CodeUse
{
    struct Match
    {
        QString column;
        QStringList codeFields;
    };
    QString table;
    QList<Match> matches;
};

using Record = QVariantMap; // field name -> value, as stored

struct CatalogueTable
{
    QString name;  // stored name
    QString title; // "Produttori"
    QList<CatalogueField> fields;
    QStringList code; // the fields that make a row's code, unique in the table
    QList<CodeUse> usedBy;
    bool singleRecord = false; // the agency record: one row, never deleted

    const CatalogueField *field(const QString &name) const; // case-insensitive; nullptr if absent
    // The code of a row as the operator reads it: "0306 01600".
    QString codeText(const Record &record) const;
    // A new row: each field's default value.
    Record newRecord() const;
};

// One field that could not be taken: the field and the operator's message.
struct FieldProblem
{
    QString field;
    QString message;
};

namespace Catalogue {

// The tables the suite reads and nobody else writes, in the order the program lists them.
const QList<CatalogueTable> &tables();
const CatalogueTable *find(const QString &name); // case-insensitive

// The text of a value as the screen and the CSV files write it (decimal comma, dd/MM/yyyy).
QString textOf(const CatalogueField &field, const QVariant &value);
// The value of a text, checked as the programs that read it need it; an empty text is an empty
// value. On a refusal problem tells why and the value is invalid.
QVariant valueOf(const CatalogueField &field, const QString &text, QString *problem);
// The checks that need more than one field (the cheque reader's port when the reader is on);
// none when the record holds together.
QList<FieldProblem> checkRecord(const CatalogueTable &table, const Record &record);

} // namespace Catalogue

} // namespace desk::tabledesk
