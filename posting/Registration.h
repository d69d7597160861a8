#pragma once

#include "posting/SquaringChoice.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace desk::posting {

// One row of a cash-book column moved by the registration (Colonne).
struct ColumnRow
{
    QString column;      // Colonna
    QString policy;      // Polizza
    QString bill;        // Quietanza
    QString description; // DescrizioneOperazione
    double entry = 0.0;  // ColonnaEntrata
    double exit = 0.0;   // ColonnaUscita
    QString spef;        // Spef
    QString reason;      // CausaleMastrino of the row as it was stored

    bool operator==(const ColumnRow &) const = default;
};

// A premium bill collected for a policy (one Titoli row, and its column rows).
struct PremiumBill
{
    QString policy;       // Polizza
    QString bill;         // Quietanza
    QString branch;       // Ramo
    QDate due;            // Scadenza
    QString zone;         // Zona
    double premium = 0.0; // Premio
    double lateFee = 0.0; // Mora
    QString ipNumber;     // NumeroIP
    QString outcome;      // Esito: "I" Incasso, "P" Provvisorio, "A" Anticipo
    QString column;       // the column the premium enters

    bool operator==(const PremiumBill &) const = default;
};

// A policy of a collection: its payer and its bills, in the order they were typed.
struct PolicyPayment
{
    QString policy;
    QString payer; // the policy row's Descrizione
    QList<PremiumBill> bills;

    bool operator==(const PolicyPayment &) const = default;
};

// The cash drawer: cash and cheque totals, in Lire and in Euro.
struct Drawer
{
    double cashLire = 0.0;
    double cashEuro = 0.0;
    double chequesLire = 0.0;
    double chequesEuro = 0.0;

    bool isEmpty() const
    {
        return cashLire == 0.0 && cashEuro == 0.0 && chequesLire == 0.0 && chequesEuro == 0.0;
    }

    bool operator==(const Drawer &) const = default;
};

// The ABICAB of a settlement's drawer row in Finanziario, beside the accounts' transfers.
inline const QString DrawerAbiCab = QStringLiteral("000000001");
// The CausaleMastrino of the settlement row that carries a terminal's card total onto the
// terminal's account: a transfer by its account, a card total by this mark.
inline const QString CardSettlementReason = QStringLiteral("CART");

// A transfer onto one of the agency's bank (or postal) accounts, in Euro.
struct BankTransfer
{
    QString abiCab;      // ABICAB
    QString account;     // NumeroCC
    QDate valueDate;     // DataValuta
    QDate statementDate; // DataEC
    double amountEuro = 0.0;

    bool operator==(const BankTransfer &) const = default;
};

struct Cheque
{
    QString abi;
    QString cab;
    QString number;      // NumeroAssegno
    QString paymentType; // TipoPagamento
    QDate date;          // DataAssegno
    QString bank;        // Banca
    QString branch;      // Filiale
    double amountLire = 0.0;
    double amountEuro = 0.0;

    bool operator==(const Cheque &) const = default;
};

// A card payment as the terminal's slip gives it (one PagamentiCarta row), in Euro; a refund has
// a negative amount. Of the card's number only its last four digits, never more.
struct CardPayment
{
    QString circuit;    // Circuito
    QString terminal;   // Terminale
    QString operation;  // NumeroOperazione
    QString approval;   // CodiceAutorizzazione
    QString lastDigits; // UltimeCifre
    double amountEuro = 0.0;

    bool operator==(const CardPayment &) const = default;
};

struct Settlement
{
    Drawer drawer;
    QList<BankTransfer> transfers;
    QList<Cheque> cheques;
    QList<CardPayment> cards;
    // The card total the drawer holds, which the card rows must make up.
    double cardsEuro = 0.0;

    bool operator==(const Settlement &) const = default;
};

// A registration of a cash desk as the operator composed and confirmed it: what one posting
// writes into the books. Built by the programs from their work tables; plain data, no tables.
struct Registration
{
    int desk = 0;              // Cassa
    QDate date;                // DataRegistrazione, the desk's working date
    int shownNumber = 0;       // the number the screen showed while it was composed
    bool carryForward = false; // the day's carry-forward: posted under number 0

    // Header fields (Movimenti).
    QString reason;     // CausaleMastrino
    QString agent;      // Agente
    QString zone;       // Zona
    QString cogeReason; // CausaleC
    QString withholdingAmount;
    QString withholdingRate;
    QString description; // DescrizioneOperazione
    double total = 0.0;  // TotaleOperazione, in Euro

    // The column rows moved directly (rowdesk), in the order they are written.
    QList<ColumnRow> columnRows;
    // The policies and their bills (slipdesk and stubdesk), and the day they were collected.
    QList<PolicyPayment> policies;
    QDate collectionDate; // DataIncasso; none when it was never typed

    Settlement settlement;
    double euroRate = 0.0; // Lire per Euro, for the amounts settled in Lire

    // How the difference between total and settlement was dealt with; none when there was none.
    std::optional<SquaringChoice> squaring;
    // The description of the compensation row (Compensa only).
    QString compensationDescription;

    bool operator==(const Registration &) const = default;
};

// What a posting wrote.
struct PostedRegistration
{
    int number = 0;
    QDate date;
    double total = 0.0;
    // The registration took another number than the one shown: another workstation posted in
    // between.
    bool numberChanged = false;
};

} // namespace desk::posting
