#pragma once

#include "bills/PremiumCollection.h"
#include "runtime/store/Table.h"
#include "runtime/suite/RegistrationKey.h"

#include <QString>

namespace desk::settlement {
class SettlementHost;
}

namespace desk::receipts {

// What slipdesk's data module needs of its main screen besides what every collection does.
class ReceiptScreen : public virtual bills::PremiumCollectionScreen
{
public:
    // Squaring: the last squaring computed when registering; the compensation row carries it.
    virtual double LastSquaring() const = 0;
    // After a posting: collection date, bill count, total and payer emptied, squaring "0".
    virtual void ClearDisplay() = 0;
    virtual settlement::SettlementHost &Host() = 0;
};

// The data module of slipdesk: the collection's tables and rules, the cheque and bank tables of
// its settlement, and the posting of a registration of premium bills into the shared tables.
class TDmQuietanze : public bills::PremiumCollectionData
{
    Q_OBJECT
public:
    explicit TDmQuietanze(QObject *parent = nullptr);

    void SetScreen(ReceiptScreen *screen)
    {
        m_receiptScreen = screen;
        SetCollectionScreen(screen);
    }

    // Writes the registration into the shared tables as one unit and opens the next one.
    // choice: 1 Resto, 2 Compensa (adds the compensation row with description), 3 Forza or
    // nothing to square. Returns the number the registration was posted under.
    int PostRegistration(int choice, const QString &description, double total);

    store::Table TbAssegni;
    store::Table TbAbi;

private:
    bool TbPolizzeTmpBeforePost(store::Table &t);
    void TbPolizzeTmpAfterPost(store::Table &t);
    // The bills shown are those of the policy row as stored: a number typed on a row and refused
    // (a duplicate) never reaches another policy's bills.
    void LinkBills(const QString &policy);
    void LinkBillsToCurrentPolicy();

    int WriteRegistration(int choice, const QString &description, double total);
    void AppendCompensationRow(const suite::RegistrationKey &key, const QString &description);

    ReceiptScreen *m_receiptScreen = nullptr;
    QString m_linkedPolicy;
};

} // namespace desk::receipts
