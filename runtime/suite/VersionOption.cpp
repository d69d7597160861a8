#include "VersionOption.h"

#include <cstdio>
#include <cstring>

namespace desk::suite {

bool answerVersionOption(int argc, char **argv, const char *program)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", program, DESK_VERSION);
            return true;
        }
    }
    return false;
}

} // namespace desk::suite
