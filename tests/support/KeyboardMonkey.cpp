#include "KeyboardMonkey.h"

#include <QApplication>
#include <QDialog>
#include <QKeySequence>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <thread>

namespace desk::test {

struct KeyboardMonkey::Key
{
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

namespace {

// Typing keys come most often, so that registrations get composed and posted now and then;
// ESC, which throws a registration away, least.
struct WeightedKeys
{
    QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
    WeightedKeys()
    {
        auto add = [this](Qt::Key key, int weight,
                          Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            for (int i = 0; i < weight; ++i)
                keys.append({key, modifiers});
        };
        for (int k = Qt::Key_0; k <= Qt::Key_9; ++k)
            add(Qt::Key(k), 4);
        for (int k = Qt::Key_A; k <= Qt::Key_Z; ++k)
            add(Qt::Key(k), 1);
        add(Qt::Key_Tab, 10);
        add(Qt::Key_Backtab, 4, Qt::ShiftModifier);
        add(Qt::Key_Return, 14);
        add(Qt::Key_Escape, 2);
        add(Qt::Key_F2, 8);
        add(Qt::Key_F9, 6);
        for (int k = Qt::Key_F3; k <= Qt::Key_F8; ++k)
            add(Qt::Key(k), 1);
        for (Qt::Key k : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right})
            add(k, 2);
        add(Qt::Key_Backspace, 4);
    }
};

const WeightedKeys &operatorKeys()
{
    static const WeightedKeys keys;
    return keys;
}

// After the last key, the windows still open are closed the way an operator leaves them: ESC,
// and where ESC is refused (the cheque flag of the financial transfer takes only "S" or "N"), an
// answer and Enter.
constexpr int MaxClosingKeys = 300;
constexpr Qt::Key ClosingKeys[] = {Qt::Key_Escape, Qt::Key_Escape, Qt::Key_N, Qt::Key_Return};
constexpr int HangMs = 30000;
// After the last key, work the program deferred (a lookup opened once the focus has settled)
// may still open a window: it gets this long, with the next step armed, before the run ends.
constexpr int SettleMs = 50;
constexpr size_t TrailLength = 120;

// Qt Test warns of every key no widget took and the offscreen platform of every window shown;
// a monkey makes thousands of both.
QtMessageHandler forwarded = nullptr;

void dropUntakenKeys(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg &&
        (message == QLatin1String("Keyboard event not accepted by receiving widget") ||
         message == QLatin1String("This plugin does not support propagateSizeHints()")))
        return;
    forwarded(type, context, message);
}

QList<quint32> numbersFrom(const QByteArray &list)
{
    QList<quint32> numbers;
    for (const QByteArray &part : list.split(',')) {
        bool ok = false;
        const quint32 n = part.trimmed().toUInt(&ok);
        if (ok)
            numbers << n;
    }
    return numbers;
}

} // namespace

KeyboardMonkey::KeyboardMonkey(MainWindowFactory factory, BooksCheck books)
    : m_factory(std::move(factory)), m_books(std::move(books))
{
}

KeyboardMonkey::~KeyboardMonkey() = default;

QList<quint32> KeyboardMonkey::seeds(const QList<quint32> &defaults)
{
    const QList<quint32> fromEnv = numbersFrom(qgetenv("DESK_MONKEY_SEEDS"));
    return fromEnv.isEmpty() ? defaults : fromEnv;
}

int KeyboardMonkey::keyCount(int defaultCount)
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("DESK_MONKEY_KEYS", &ok);
    return ok && n > 0 ? n : defaultCount;
}

const QStringList &KeyboardMonkey::storeInternalTexts()
{
    static const QStringList texts{QStringLiteral("non è aperta"),
                                   QStringLiteral("Tabella inesistente"),
                                   QStringLiteral("Tabella sconosciuta"),
                                   QStringLiteral("Campo inesistente"),
                                   QStringLiteral("Indice"),
                                   QStringLiteral("Ricerca per chiave"),
                                   QStringLiteral("Nessun record"),
                                   QStringLiteral("Violazione di chiave"),
                                   QStringLiteral("Errore dell'archivio"),
                                   QStringLiteral("Collegamento con l'archivio"),
                                   QStringLiteral("occupato da un'altra postazione"),
                                   QStringLiteral("Errore imprevisto")};
    return texts;
}

QStringList KeyboardMonkey::play(quint32 seed, int keys)
{
    m_random.seed(seed);
    m_seed = seed;
    m_keys = keys;
    m_played = 0;
    m_closingKeys = 0;
    m_settled = false;
    m_faults.clear();
    m_boxes.clear();
    m_seenBoxes.clear();
    m_trail.clear();

    forwarded = qInstallMessageHandler(dropUntakenKeys);
    std::shared_ptr<QWidget> window = m_factory();
    m_window = window.get();
    m_running = true;
    std::thread watchdog([this] { watch(HangMs); });
    QTimer::singleShot(0, this, &KeyboardMonkey::step);
    m_loop.exec();
    m_running = false;
    watchdog.join();
    qInstallMessageHandler(forwarded);

    if (m_books)
        m_faults += m_books();
    window.reset();
    if (!m_faults.isEmpty())
        m_faults.prepend(QStringLiteral("seme %1 (DESK_MONKEY_SEEDS=%1 DESK_MONKEY_KEYS=%2):")
                             .arg(seed)
                             .arg(keys));
    return m_faults;
}

void KeyboardMonkey::step()
{
    ++m_steps;
    noteModalWindow();
    QWidget *modal = QApplication::activeModalWidget();
    if (m_played >= m_keys) {
        if (!modal) {
            if (m_settled) {
                m_loop.quit();
                return;
            }
            m_settled = true;
            QTimer::singleShot(SettleMs, this, &KeyboardMonkey::step);
            return;
        }
        m_settled = false;
        if (m_closingKeys >= MaxClosingKeys) {
            QWidget *focus = modal->focusWidget();
            m_faults << QStringLiteral("finestra %1 ancora aperta dopo %2 tasti di chiusura, "
                                       "fuoco su %3")
                            .arg(QString::fromLatin1(modal->metaObject()->className()))
                            .arg(MaxClosingKeys)
                            .arg(focus ? focus->objectName() + QLatin1Char(' ') +
                                             QString::fromLatin1(focus->metaObject()->className())
                                       : QStringLiteral("nessun campo"));
            closeModalWindows();
            QTimer::singleShot(0, this, &KeyboardMonkey::step);
            return;
        }
        ++m_closingKeys;
        QTimer::singleShot(0, this, &KeyboardMonkey::step);
        press({ClosingKeys[m_closingKeys % std::size(ClosingKeys)], Qt::NoModifier});
        return;
    }
    // Armed before the key: a key that opens a modal window runs the window's own event loop,
    // in which the next keys go on.
    QTimer::singleShot(0, this, &KeyboardMonkey::step);
    const auto &keys = operatorKeys().keys;
    const auto &[key, modifiers] = keys[int(m_random.bounded(quint32(keys.size())))];
    ++m_played;
    press({key, modifiers});
}

void KeyboardMonkey::press(const Key &key)
{
    // A closed modal window may leave the main window inactive offscreen: give it the focus back.
    QWidget *window = QApplication::activeModalWidget();
    if (!window) {
        window = m_window;
        if (QApplication::activeWindow() != window)
            QApplication::setActiveWindow(window);
    }
    QWidget *target = window->focusWidget() ? window->focusWidget() : window;
    {
        std::lock_guard<std::mutex> lock(m_trailMutex);
        m_trail += QKeySequence(key.key | key.modifiers).toString().toStdString() + ' ';
        if (m_trail.size() > TrailLength)
            m_trail.erase(0, m_trail.size() - TrailLength);
    }
    // The press may close the window that received it.
    QPointer<QWidget> receiver(target);
    QTest::keyPress(target, key.key, key.modifiers);
    if (receiver)
        QTest::keyRelease(receiver, key.key, key.modifiers);
}

void KeyboardMonkey::noteModalWindow()
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box)
        return;
    m_seenBoxes.removeIf([](const QPointer<QWidget> &w) { return !w || !w->isVisible(); });
    if (m_seenBoxes.contains(box))
        return;
    m_seenBoxes << box;
    const QString seen = box->windowTitle() + QStringLiteral(": ") + box->text();
    m_boxes << seen;
    // Reported once, where it first showed.
    if (m_boxes.count(seen) > 1)
        return;
    for (const QString &internal : storeInternalTexts()) {
        if (box->text().contains(internal, Qt::CaseInsensitive)) {
            std::lock_guard<std::mutex> lock(m_trailMutex);
            m_faults << QStringLiteral("dopo %1 tasti (ultimi: %2), messaggio interno "
                                       "dell'archivio: %3")
                            .arg(m_played)
                            .arg(QString::fromStdString(m_trail).trimmed(), seen);
            break;
        }
    }
}

void KeyboardMonkey::closeModalWindows()
{
    // Bounded: a window that refuses even this is left to the watchdog.
    for (int i = 0; i < 20; ++i) {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->done(QDialog::Rejected);
        else
            modal->hide();
    }
}

void KeyboardMonkey::watch(int hangMs)
{
    using namespace std::chrono;
    int last = m_steps;
    auto since = steady_clock::now();
    while (m_running) {
        std::this_thread::sleep_for(milliseconds(100));
        const int now = m_steps;
        if (now != last) {
            last = now;
            since = steady_clock::now();
            continue;
        }
        if (steady_clock::now() - since > milliseconds(hangMs)) {
            std::lock_guard<std::mutex> lock(m_trailMutex);
            std::fprintf(stderr,
                         "KeyboardMonkey: no key taken for %d ms, program hung. Seed %u "
                         "(DESK_MONKEY_SEEDS=%u DESK_MONKEY_KEYS=%d), step %d; last keys: %s\n",
                         hangMs, m_seed, m_seed, m_keys, int(m_steps), m_trail.c_str());
            std::fflush(stderr);
            std::abort();
        }
    }
}

} // namespace desk::test
