#include "UnattendedPosting.h"

#include <stdexcept>

namespace desk::test {

namespace {

class NobodyAtTheScreen : public settlement::PostingScreen
{
public:
    NobodyAtTheScreen(posting::SquaringChoice choice, const QString &compensationDescription)
        : m_choice(choice), m_compensationDescription(compensationDescription)
    {
    }

    // Nobody to tell: the posting's own check of the cash decides.
    bool goOnDespiteCash(const posting::CashVerdict &) override { return true; }
    posting::SquaringChoice askSquaring(double) override { return m_choice; }
    QString compensationDescription(const posting::Registration &) override
    {
        return m_compensationDescription;
    }
    void showPostingNotice(const posting::Registration &,
                           const posting::PostedRegistration &) override
    {
    }
    bool accountingLinkOn() const override { return false; }
    void clearDisplay() override {}

private:
    posting::SquaringChoice m_choice;
    QString m_compensationDescription;
};

} // namespace

int postUnattended(settlement::PostableRegistration &data, posting::SquaringChoice choice,
                   const QString &compensationDescription)
{
    NobodyAtTheScreen nobody(choice, compensationDescription);
    const std::optional<posting::PostedRegistration> posted = settlement::postAndShow(data, nobody);
    // Torna given as the answer posts nothing: a caller asking for it has no number to get.
    if (!posted)
        throw std::logic_error("posting abandoned with Torna");
    return posted->number;
}

} // namespace desk::test
