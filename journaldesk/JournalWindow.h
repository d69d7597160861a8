#pragma once

#include "JournalQuery.h"

#include "posting/BooksRegistration.h"
#include "runtime/frame/MainFrame.h"

#include <optional>

class QComboBox;
class QLabel;
class QTableView;

namespace desk::controls {
class DateEdit;
class Edit;
} // namespace desk::controls

namespace desk::journaldesk {

class JournalModel;

// The journal of a cash desk: its registrations newest first over a range of days (the
// operating desk and its working date proposed), all of them or those a search finds (number,
// policy, payer or description, amount). F2 reads the list again for what the boxes say, Enter
// on a registration shows everything it wrote, F8 reverses it after a question, F6 lists the
// recorded changes to the agency's tables, ESC closes.
//
// The reversal is of the registration as the operator last saw it: the detail read with Enter is
// kept and is what the posting compares with the books, so a change by another workstation in
// between is refused instead of reversed unseen.
class JournalWindow : public frame::MainFrame
{
    Q_OBJECT
public:
    // pageRows: lines read from the books at a time.
    explicit JournalWindow(int pageRows = 100, QWidget *parent = nullptr);
    ~JournalWindow() override;

    QTableView *list() const { return m_list; }
    const JournalModel &lines() const { return *m_lines; }

private:
    void buildWindow();
    void showJournal();
    void showDetail();
    void reverseSelected();
    // F6: the recorded changes to the agency's tables.
    void showTableChanges();
    // The filter the boxes say; none, the operator told why, when they name no desk or days.
    std::optional<JournalFilter> typedFilter();
    void completeDate(controls::DateEdit *box, const QDate &empty);
    // The registration chosen in the list as the operator saw it: the detail read kept when it is
    // of that registration, else read now. None, the operator told why, when there is none.
    std::optional<posting::BooksRegistration> chosenRegistration();

    controls::Edit *deskBox;
    controls::DateEdit *fromDateBox;
    controls::DateEdit *toDateBox;
    QComboBox *searchKindBox;
    controls::Edit *searchBox;
    QLabel *legend;
    const int m_pageRows;
    QTableView *m_list;
    JournalModel *m_lines;
    std::optional<posting::BooksRegistration> m_readDetail;
};

} // namespace desk::journaldesk
