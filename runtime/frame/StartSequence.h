#pragma once

#include "runtime/suite/Programs.h"

#include <QObject>
#include <QWidget>

#include <functional>
#include <memory>

namespace desk::frame {

// What a program creates once the start is allowed: its data module, then its main form. The
// main form is destroyed first.
struct ProgramParts
{
    std::unique_ptr<QObject> dataModule;
    std::unique_ptr<QWidget> mainForm;
};

using ProgramFactory = std::function<ProgramParts()>;

// The start of every program, with its DeskApplication already created: the suite guard, the
// program's window title held for the run, its caption, the agency check, then the program's
// parts and the event loop until the main form closes. A refused start returns 0; a start that
// fails on an error shows it in the standard error box and returns 1.
int runProgram(const suite::ProgramInfo &program, const ProgramFactory &create);

} // namespace desk::frame
