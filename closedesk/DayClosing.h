#pragma once

#include "posting/RegistrationSeal.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace desk::closedesk {

// The closing of one cash desk's day, read from the books and nothing else: what was registered,
// what moved on each column, how it was settled, the cheques to deposit and whether the two sides
// agree. Amounts are in Euro unless their name says Lire; sums are taken as the books hold them
// and rounded to the cent once, when read.
struct DayClosing
{
    struct Registration
    {
        int number = 0; // 0: the day's carry-forward
        QString reason;
        QString reasonDescription;
        QString description;
        QString agent;
        double total = 0;       // as posted
        QString agentName = {}; // from the agents' table, empty when it has none for the code
        bool isCarryForward() const { return number == 0; }
    };

    struct Column
    {
        QString code;
        QString description;
        double carriedForward = 0; // net of the carry-forward registration
        double entries = 0;        // the day's other registrations
        double exits = 0;
        double balance = 0; // carried forward + entries - exits
    };

    struct Transfer
    {
        QString abiCab;
        QString account;
        QString description; // of the agency's account, empty when the account is unknown
        int count = 0;
        double amount = 0;
    };

    struct Settlement
    {
        int cashEuroCount = 0;
        double cashEuro = 0;
        int cashLireCount = 0;
        double cashLire = 0;
        double cashLireInEuro = 0;
        int chequesEuroCount = 0; // registrations settled with cheques in Euro
        double chequesEuro = 0;
        int chequesLireCount = 0;
        double chequesLire = 0;
        double chequesLireInEuro = 0;
        QList<Transfer> bankTransfers; // by account
        int postalCount = 0;
        double postal = 0;
        int cardsCount = 0; // the card totals the terminals' acquirers pay into their accounts
        double cards = 0;
        double total = 0; // everything above in Euro
    };

    struct Cheque
    {
        QString abi;
        QString cab;
        QString bank;
        QString branch;
        QString number;
        QString kind; // "B", "C", "V"
        QDate date;
        double euro = 0;
        double lire = 0;
        int registration = 0;
    };

    struct Bank
    {
        QString abi;
        QString name;
        QList<Cheque> cheques;
        double euro = 0;
        double lire = 0;
    };

    // The day's card payments on one terminal and circuit: payments and refunds counted apart,
    // their amounts netted.
    struct CardLine
    {
        QString terminal;
        QString circuit;
        QString circuitDescription; // from the circuits' table, empty when it has none
        int payments = 0;
        int refunds = 0;
        double amount = 0;
    };

    // A terminal whose batch total the count asks for: every terminal of the desk and every
    // terminal the day's card payments name, its net total what its closing report should say.
    struct Terminal
    {
        QString terminal;
        QString description; // from the terminals' table, empty when it has none
        int payments = 0;
        int refunds = 0;
        double amount = 0;
    };

    // A registration whose settlement does not cover what its columns moved: a forced squaring.
    struct Difference
    {
        int number = 0;
        double owed = 0;
        double settled = 0;
        double difference = 0;
    };

    // A registration settled in cash for more than the agency's threshold.
    struct LargeCash
    {
        int number = 0;
        QString description;
        double cash = 0; // in Euro, the Lire at the rate included
    };

    // A column whose carry-forward is not the balance the desk's previous closing recorded.
    struct CarryDifference
    {
        QString code;
        QString description;
        double carried = 0; // the day's carry-forward
        double closed = 0;  // the balance of the previous closing
    };

    QString agencyName;
    int desk = 0;
    // The registrations of the day whose seal does not hold (deskadmin check names the fault).
    QList<int> unsealedNumbers;
    int sealFaults = 0;
    QList<int> sealedLater;  // the day's registrations sealed later ("deskadmin seal"), by number
    posting::ChainHead head; // the desk's chain after the day's last registration
    QDate date;
    double euroRate = 0; // Lire per Euro

    QList<Registration> registrations; // by number, the carry-forward first
    QList<Column> columns;             // in the catalogue's display order
    Column columnsTotal;               // of all the columns
    Settlement settlement;
    QList<Bank> banks; // the cheque list for the deposit, by bank
    int chequeCount = 0;
    double chequesListedEuro = 0;
    double chequesListedLire = 0;
    double chequesNotListed = 0; // settled in the drawer but not itemised in a list, in Euro
    QList<CardLine> cardLines;   // by terminal, then circuit
    QList<Terminal> terminals;   // by terminal
    double cardsTotal = 0;

    double registrationsTotal = 0; // the totals as posted
    double compensations = 0;      // net of the compensation rows on the agents' column
    double owed = 0;               // what the columns moved, all registrations
    double difference = 0;         // owed less settled
    QList<Difference> differences;
    double largeCashThreshold = 0; // RegoleContante's SogliaChiusura
    QList<LargeCash> largeCash;    // by number
    // With a carry-forward registration: the desk's last closing before the day, and the columns
    // the carry-forward does not take over as that closing left them.
    int previousClosing = 0; // 0: none
    QDate previousDay;
    QList<CarryDifference> carryDifferences;

    bool isEmpty() const { return registrations.isEmpty(); }
    // The numbered registrations' lowest and highest numbers; 0 when there is none.
    int firstNumber() const;
    int lastNumber() const;

    // Reads the day of a cash desk from FondoDat, in one snapshot of the books, with whether its
    // seals hold; up to a registration when given (what a recorded closing covered: its figures
    // only, the seals left to the books' check). A day without registrations gives an empty
    // closing with zero totals. Throws StoreError when the books cannot be read.
    static DayClosing read(int desk, const QDate &date, std::optional<int> upTo = std::nullopt);
    // The desk's days from one date to another read as one, in one snapshot: every registration,
    // column and settlement of them summed, the carry-forward that of the first day with
    // registrations; date is the last day, and the seals are left to the books' check.
    static DayClosing readDays(int desk, const QDate &from, const QDate &to);
};

// "Bancario", "Circolare", "Vaglia" for the payment kinds of a cheque; the code itself otherwise.
QString chequeKindName(const QString &kind);

} // namespace desk::closedesk
