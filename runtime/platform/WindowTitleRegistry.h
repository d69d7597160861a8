#pragma once

#include <QString>

#include <memory>

namespace desk::platform {

// The programs of the suite find each other on one workstation by window title: the menu, each
// program's caption and the siblings listed by the start guard.

// True when a program of this user holds a window with this title.
bool windowTitleExists(const QString &title);

#ifndef Q_OS_WIN
// The per-user local endpoint that stands for a title (a hash: titles hold '/' and blanks).
QString titleEndpointName(const QString &title);
#endif

// Holds a title for the life of the object, so that the other programs of the suite see it.
// A title held by a live program is never taken over: isActive() then stays false.
class WindowTitleRegistration
{
public:
    explicit WindowTitleRegistration(const QString &title);
    ~WindowTitleRegistration();
    WindowTitleRegistration(const WindowTitleRegistration &) = delete;
    WindowTitleRegistration &operator=(const WindowTitleRegistration &) = delete;

    bool isActive() const;

private:
    class Holder;
    std::unique_ptr<Holder> m_holder;
};

} // namespace desk::platform
