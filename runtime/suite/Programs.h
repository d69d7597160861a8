#pragma once

#include <array>

namespace desk::suite {

// A program of the suite: binary name, caption (also its window title) and help topic.
struct ProgramInfo
{
    const char *name;
    const char *caption;
    int helpTopic;
    // false: the program starts without the agency record, which it is there to enter.
    bool needsAgency = true;
};

inline constexpr ProgramInfo RowDesk{"rowdesk", "Operazioni su Colonne", 9};
inline constexpr ProgramInfo SlipDesk{"slipdesk", "Incasso Quietanze", 7};
inline constexpr ProgramInfo StubDesk{"stubdesk", "Incasso con C/C Postale", 4};

inline constexpr ProgramInfo CloseDesk{"closedesk", "Chiusura di Cassa", 11};
inline constexpr ProgramInfo JournalDesk{"journaldesk", "Giornale di Cassa", 12};
inline constexpr ProgramInfo TableDesk{"tabledesk", "Archivi di Cassa", 13, false};

inline constexpr std::array<ProgramInfo, 6> SuitePrograms{RowDesk,   SlipDesk,    StubDesk,
                                                          CloseDesk, JournalDesk, TableDesk};

} // namespace desk::suite
