#pragma once

#include <QString>
#include <QVariant>

#include <functional>

namespace desk::store {
class Table;
}

namespace desk::premiums {

// The row rules of the bill work table (TitoliTmp) of a collection of premium bills: a new bill
// takes the policy number of the row being composed, a provisional bill ("P") its IP number,
// a bill is stored only on a column of DsColonne, and a stored bill is followed by an empty
// one. While the policy's bills are thrown away the checks stand aside.
class BillRowRules
{
public:
    // columns: DsColonne on its IdxColonna index. policy: the number a new bill takes.
    BillRowRules(store::Table &bills, store::Table &columns, std::function<QVariant()> policy);

    void setAbandoning(bool abandoning) { m_abandoning = abandoning; }

private:
    bool beforePost(store::Table &bill);

    store::Table &m_columns;
    bool m_abandoning = false;
};

} // namespace desk::premiums
