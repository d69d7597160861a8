#pragma once

#include <array>

namespace desk::suite {

// A program of the suite: binary name, caption (also its window title) and help topic.
struct ProgramInfo
{
    const char *name;
    const char *caption;
    int helpTopic;
};

inline constexpr ProgramInfo RowDesk{"rowdesk", "Operazioni su Colonne", 9};
inline constexpr ProgramInfo SlipDesk{"slipdesk", "Incasso Quietanze", 7};
inline constexpr ProgramInfo StubDesk{"stubdesk", "Incasso con C/C Postale", 4};

inline constexpr ProgramInfo CloseDesk{"closedesk", "Chiusura di Cassa", 11};
inline constexpr ProgramInfo JournalDesk{"journaldesk", "Giornale di Cassa", 12};

inline constexpr std::array<ProgramInfo, 5> SuitePrograms{RowDesk, SlipDesk, StubDesk, CloseDesk,
                                                          JournalDesk};

} // namespace desk::suite
