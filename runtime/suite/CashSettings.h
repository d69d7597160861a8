#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace desk::suite {

// How the premiums of a branch (Ramo) may be taken in cash.
enum class BranchCash {
    MotorLiability, // "R": without a limit of its own
    OtherNonLife,   // "D": up to the yearly limit per contract
    Life            // "V": never
};

// The cash the law allows, as the administrator keeps it (RegoleContante, RamiContante).
struct CashSettings
{
    // 5.000 Euro in cash are barred: 4.999,99 is the most one registration may take.
    static constexpr double DefaultRegistrationLimit = 4999.99;
    static constexpr double DefaultYearlyContractLimit = 750.0;
    static constexpr double DefaultClosingThreshold = 1000.0;

    double registrationLimit = DefaultRegistrationLimit; // the most cash of one registration
    bool warnOnly = false; // going past a rule is told to the operator, not refused
    double closingThreshold = DefaultClosingThreshold;       // the closing lists the cash above it
    double yearlyContractLimit = DefaultYearlyContractLimit; // other non-life, per contract
    QHash<QString, BranchCash> branches; // by Ramo; a branch not listed has no rule

    std::optional<BranchCash> branchRule(const QString &branch) const;

    // The letter a category is stored as ("R", "D", "V"), and back; none for another letter.
    static QString letterOf(BranchCash category);
    static std::optional<BranchCash> categoryOf(const QString &letter);

    // The settings as the books hold them now; the defaults where the agency recorded none.
    static CashSettings read();
};

} // namespace desk::suite
