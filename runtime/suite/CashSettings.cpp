#include "CashSettings.h"

#include "runtime/store/Database.h"
#include "runtime/store/Query.h"

namespace desk::suite {

std::optional<BranchCash> CashSettings::branchRule(const QString &branch) const
{
    const auto found = branches.constFind(branch.trimmed().toUpper());
    if (found == branches.constEnd())
        return std::nullopt;
    return *found;
}

QString CashSettings::letterOf(BranchCash category)
{
    switch (category) {
    case BranchCash::MotorLiability:
        return QStringLiteral("R");
    case BranchCash::OtherNonLife:
        return QStringLiteral("D");
    case BranchCash::Life:
        return QStringLiteral("V");
    }
    return {};
}

std::optional<BranchCash> CashSettings::categoryOf(const QString &letter)
{
    for (BranchCash category :
         {BranchCash::MotorLiability, BranchCash::OtherNonLife, BranchCash::Life})
        if (letter.trimmed().compare(letterOf(category), Qt::CaseInsensitive) == 0)
            return category;
    return std::nullopt;
}

CashSettings CashSettings::read()
{
    CashSettings settings;
    store::Query rules(store::FondoDat,
                       QStringLiteral("SELECT LimiteRegistrazione, SoloAvviso, SogliaChiusura, "
                                      "LimiteAnnuoDanni FROM RegoleContante ORDER BY RecId"));
    rules.open();
    if (rules.onRow()) {
        const auto amount = [&rules](const char *field, double fallback) {
            const QVariant value = rules.value(QString::fromLatin1(field));
            return value.isNull() ? fallback : value.toDouble();
        };
        settings.registrationLimit = amount("LimiteRegistrazione", DefaultRegistrationLimit);
        settings.warnOnly =
            rules.text(QStringLiteral("SoloAvviso")).trimmed() == QLatin1String("SI");
        settings.closingThreshold = amount("SogliaChiusura", DefaultClosingThreshold);
        settings.yearlyContractLimit = amount("LimiteAnnuoDanni", DefaultYearlyContractLimit);
    }
    rules.close();
    store::Query branches(store::FondoDat,
                          QStringLiteral("SELECT Ramo, Categoria FROM RamiContante"));
    for (branches.open(); branches.onRow(); branches.next())
        if (const auto category = categoryOf(branches.text(QStringLiteral("Categoria"))))
            settings.branches.insert(branches.text(QStringLiteral("Ramo")).trimmed().toUpper(),
                                     *category);
    branches.close();
    return settings;
}

} // namespace desk::suite
