#pragma once

namespace desk::suite {

// `program --version`: prints the program's name and version and returns true, so that main()
// ends at once, before the start guard and before any display is opened. Each program's main()
// asks it first:
//     if (desk::suite::answerVersionOption(argc, argv, "rowdesk")) return 0;
bool answerVersionOption(int argc, char **argv, const char *program);

} // namespace desk::suite
