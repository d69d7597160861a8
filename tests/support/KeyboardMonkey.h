#pragma once

#include <QEventLoop>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRandomGenerator>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class QWidget;

namespace desk::test {

// Seeded random keys from the operator's key set (digits, letters, Tab, Shift+Tab, Enter, ESC,
// F2 to F9, arrows, Backspace) played into a program's main window and into every modal window
// it opens, message boxes included, the way a careless operator types. A run fails on a message
// box showing one of the store's internal texts, on modal windows that no closing key ends, or
// on books that the check finds broken; a crash ends the test program with the seed in its data
// tag, and a hang is ended by a watchdog that prints the seed and the last keys.
class KeyboardMonkey : public QObject
{
public:
    // The program's main window on fresh books, shown and active; what must live as long as the
    // window (fixture, data module, aliases) is kept alive by the pointer.
    using MainWindowFactory = std::function<std::shared_ptr<QWidget>()>;
    // Reads the books once the keys are played, while the window still lives: one line per fault.
    using BooksCheck = std::function<QStringList()>;

    KeyboardMonkey(MainWindowFactory factory, BooksCheck books);
    ~KeyboardMonkey() override;

    // Plays the keys of one seed into a fresh main window: what went wrong, one line each, the
    // seed first; empty when the program came through.
    QStringList play(quint32 seed, int keys);

    // Message boxes seen in the last run, "title: text".
    const QStringList &boxes() const { return m_boxes; }

    // DESK_MONKEY_SEEDS ("7,12,40") and DESK_MONKEY_KEYS replace the bounded defaults.
    static QList<quint32> seeds(const QList<quint32> &defaults);
    static int keyCount(int defaultCount);
    // Texts of the table store's own that the operator must never see.
    static const QStringList &storeInternalTexts();

private:
    struct Key;
    void step();
    void press(const Key &key);
    void noteModalWindow();
    void closeModalWindows();
    void watch(int hangMs);

    MainWindowFactory m_factory;
    BooksCheck m_books;
    QRandomGenerator m_random;
    QPointer<QWidget> m_window;
    QEventLoop m_loop;
    quint32 m_seed = 0;
    int m_keys = 0;
    int m_played = 0;
    int m_closingKeys = 0;
    bool m_settled = false;
    QStringList m_faults;
    QStringList m_boxes;
    QList<QPointer<QWidget>> m_seenBoxes;

    // Shared with the watchdog thread.
    std::atomic<int> m_steps{0};
    std::atomic<bool> m_running{false};
    std::mutex m_trailMutex;
    std::string m_trail;
};

} // namespace desk::test
