#include "WindowTitleRegistry.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>
#endif

namespace desk::platform {

#ifdef Q_OS_WIN

namespace {

// The class name under which the suite's programs and its menu look for each other.
constexpr wchar_t WindowClass[] = L"TApplication";

const wchar_t *wide(const QString &text)
{
    return reinterpret_cast<const wchar_t *>(text.utf16());
}

} // namespace

bool windowTitleExists(const QString &title)
{
    return FindWindowW(WindowClass, wide(title)) != nullptr;
}

// A hidden top-level window of class "TApplication" carrying the title, as the older programs of
// the suite expect (FindWindow sees hidden windows too).
class WindowTitleRegistration::Holder
{
public:
    explicit Holder(const QString &title)
    {
        const HINSTANCE instance = GetModuleHandleW(nullptr);
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = WindowClass;
        RegisterClassW(&windowClass); // fails harmlessly when the class is already registered
        if (!windowTitleExists(title))
            window = CreateWindowExW(WS_EX_TOOLWINDOW, WindowClass, wide(title), WS_POPUP, 0, 0, 0,
                                     0, nullptr, nullptr, instance, nullptr);
    }
    ~Holder()
    {
        if (window)
            DestroyWindow(window);
    }

    HWND window = nullptr;
    bool isActive() const { return window != nullptr; }
};

#else

namespace {

// Long enough for a busy process to accept; a name nobody listens on fails at once.
constexpr int ConnectTimeoutMs = 1000;

} // namespace

QString titleEndpointName(const QString &title)
{
    const QByteArray key = QByteArray::number(::getuid()) + '\n' + title.toUtf8();
    return QStringLiteral("cashdesk-title-") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
}

bool windowTitleExists(const QString &title)
{
    // A socket file left by a killed program refuses the connection, so it never counts.
    QLocalSocket socket;
    socket.connectToServer(titleEndpointName(title));
    const bool connected = socket.waitForConnected(ConnectTimeoutMs);
    socket.abort();
    return connected;
}

class WindowTitleRegistration::Holder
{
public:
    explicit Holder(const QString &title)
    {
        if (windowTitleExists(title))
            return;
        const QString name = titleEndpointName(title);
        QLocalServer::removeServer(name); // what a killed holder left behind
        server.setSocketOptions(QLocalServer::UserAccessOption);
        // A look-up only connects; close each connection so they never pile up.
        QObject::connect(&server, &QLocalServer::newConnection, &server, [this] {
            while (server.hasPendingConnections())
                delete server.nextPendingConnection();
        });
        active = server.listen(name);
    }

    QLocalServer server;
    bool active = false;
    bool isActive() const { return active; }
};

#endif

WindowTitleRegistration::WindowTitleRegistration(const QString &title)
    : m_holder(std::make_unique<Holder>(title))
{
}

WindowTitleRegistration::~WindowTitleRegistration() = default;

bool WindowTitleRegistration::isActive() const
{
    return m_holder->isActive();
}

} // namespace desk::platform
