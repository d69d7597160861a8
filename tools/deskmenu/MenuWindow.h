#pragma once

#include "runtime/suite/Programs.h"

#include <QWidget>

namespace desk::menu {

// The suite menu: one button per program, started as a separate process. While the menu is
// open its title tells the programs that they run inside the suite.
class MenuWindow : public QWidget
{
    Q_OBJECT
public:
    explicit MenuWindow(QWidget *parent = nullptr);

    // The program's binary beside the menu, else in the build tree's apps/<name>/; empty when
    // the program is not built.
    static QString programPath(const suite::ProgramInfo &program);

private:
    void start(const suite::ProgramInfo &program);
};

} // namespace desk::menu
