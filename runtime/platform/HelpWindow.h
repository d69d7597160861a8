#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;

namespace desk::platform {

// The suite's own help viewer: the pages bundled into the programs, shown in a browser window
// that works on every system without an external viewer. Links lead from page to page; Alt+Left
// goes back; ESC closes the window.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    // The bundled page of a topic; it exists when the help has that topic.
    static QUrl topicPage(int topic);
    // A bundled page by its file's name.
    static QUrl namedPage(const QString &page);
    static bool hasTopic(int topic);

    // Shows the page of the topic in the help window of owner's window (created on first use,
    // reused afterwards), or in a window of its own without owner. The topic must exist.
    static HelpWindow *showTopic(int topic, QWidget *owner);
    // The same for a bundled page named by its file ("giroconto.html"), which must exist.
    static HelpWindow *showPage(const QString &page, QWidget *owner);

    QTextBrowser *browser() const { return m_browser; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    explicit HelpWindow(QWidget *owner);
    void load(const QUrl &page);

    QTextBrowser *m_browser;
};

} // namespace desk::platform
