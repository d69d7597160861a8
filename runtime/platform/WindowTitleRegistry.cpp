#include "WindowTitleRegistry.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

// The endpoints are local stream sockets in the temporary folder, where Qt's local sockets place
// a name: plain sockets keep the network module, and what it loads, out of every program's start.
struct Endpoint
{
    explicit Endpoint(const QString &title)
        : path(QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + titleEndpointName(title)))
    {
        address.sun_family = AF_UNIX;
        fits = size_t(path.size()) < sizeof(address.sun_path);
        if (fits)
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()) + 1);
    }
    const sockaddr *socketAddress() const { return reinterpret_cast<const sockaddr *>(&address); }

    QByteArray path;
    sockaddr_un address{};
    bool fits = false;
};

} // namespace

QString titleEndpointName(const QString &title)
{
    const QByteArray key = QByteArray::number(::getuid()) + '\n' + title.toUtf8();
    return QStringLiteral("cashdesk-title-") +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
}

bool windowTitleExists(const QString &title)
{
    const Endpoint endpoint(title);
    if (!endpoint.fits)
        return false;
    const int probe = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (probe < 0)
        return false;
    // A live holder takes the connection into its queue at once, or its queue is full while it is
    // busy (EAGAIN); a socket file left by a killed program refuses it, so it never counts.
    const bool held = ::connect(probe, endpoint.socketAddress(), sizeof(sockaddr_un)) == 0 ||
                      errno == EAGAIN || errno == EINPROGRESS;
    ::close(probe);
    return held;
}

class WindowTitleRegistration::Holder
{
public:
    explicit Holder(const QString &title) : m_endpoint(title)
    {
        if (!m_endpoint.fits || windowTitleExists(title))
            return;
        ::unlink(m_endpoint.path.constData()); // what a killed holder left behind
        m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_socket < 0)
            return;
        if (::bind(m_socket, m_endpoint.socketAddress(), sizeof(sockaddr_un)) != 0 ||
            ::chmod(m_endpoint.path.constData(), S_IRUSR | S_IWUSR) != 0 ||
            ::listen(m_socket, SOMAXCONN) != 0) {
            ::close(m_socket);
            m_socket = -1;
            return;
        }
        m_bound = true;
        // A look-up only connects; close each connection so they never pile up.
        m_lookups = std::make_unique<QSocketNotifier>(m_socket, QSocketNotifier::Read);
        QObject::connect(m_lookups.get(), &QSocketNotifier::activated, m_lookups.get(), [this] {
            for (int lookup; (lookup = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;)
                ::close(lookup);
        });
    }
    ~Holder()
    {
        if (m_socket < 0)
            return;
        m_lookups.reset();
        ::close(m_socket);
        if (m_bound)
            ::unlink(m_endpoint.path.constData());
    }
    Holder(const Holder &) = delete;
    Holder &operator=(const Holder &) = delete;

    bool isActive() const { return m_bound; }

private:
    Endpoint m_endpoint;
    int m_socket = -1;
    bool m_bound = false;
    std::unique_ptr<QSocketNotifier> m_lookups;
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
