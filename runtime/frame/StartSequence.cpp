#include "StartSequence.h"

#include "MessageBoxes.h"
#include "StartGuard.h"
#include "runtime/frame/AgencyCheck.h"
#include "runtime/platform/WindowTitleRegistry.h"
#include "runtime/suite/AgencyHeader.h"
#include "runtime/suite/ProgramCaption.h"

#include <QApplication>
#include <QTimer>

namespace desk::suite {

namespace {

// With DESK_EXIT_AFTER_PAINT set, the program ends as soon as its main form has been painted
// once: the start-up benchmark times the whole process up to what the operator first sees.
class ExitAfterFirstPaint : public QObject
{
public:
    explicit ExitAfterFirstPaint(QWidget *form) : m_form(form) { qApp->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            static_cast<QWidget *>(watched)->window() == m_form) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    QWidget *m_form;
};

} // namespace

int RunProgram(const ProgramInfo &program, const ProgramFactory &create)
{
    const QString caption = QString::fromUtf8(program.caption);
    if (!MenuLoaded() || StartBlocked(caption))
        return 0;
    // Held only after the guard, so that the program never finds itself.
    const platform::WindowTitleRegistration title(caption);
    SetProgramCaption(caption);

    ProgramParts parts;
    try {
        if (!CheckAgencyHeader(AgencyHeader::read()))
            return 0;
        parts = create();
        parts.mainForm->show();
    } catch (...) {
        ShowCurrentException();
        return 1;
    }
    std::unique_ptr<ExitAfterFirstPaint> exitAfterPaint;
    if (qEnvironmentVariableIsSet("DESK_EXIT_AFTER_PAINT"))
        exitAfterPaint = std::make_unique<ExitAfterFirstPaint>(parts.mainForm.get());
    return QApplication::exec();
}

} // namespace desk::suite
