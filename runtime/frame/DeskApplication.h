#pragma once

#include <QApplication>
#include <QTranslator>

namespace desk::frame {

// The application object of every program: Italian locale and Qt's Italian texts ("Sì",
// "Annulla"), and the standard error box for any exception that escapes an event handler, after
// which the program goes on.
class DeskApplication : public QApplication
{
    Q_OBJECT
public:
    DeskApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

private:
    QTranslator m_qtTranslations;
};

} // namespace desk::frame
