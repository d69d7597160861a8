#include "MessageBoxes.h"

#include "runtime/store/StoreError.h"
#include "runtime/suite/ProgramCaption.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace desk::frame {

namespace {

void showBox(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace

void showOpenError(const QString &text)
{
    showBox(QMessageBox::Information, QStringLiteral("Errore apertura programma"), text);
}

void showInfo(const QString &text)
{
    showBox(QMessageBox::Information, QStringLiteral("Informazione"), text);
}

void showWarning(const QString &text)
{
    showBox(QMessageBox::Warning, QStringLiteral("Attenzione"), text);
}

bool askConfirmation(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione"), text,
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void showMessage(const QString &text)
{
    showBox(QMessageBox::NoIcon, suite::programCaption(), text);
}

void showStandardError(const QString &text)
{
    showBox(QMessageBox::Critical, suite::programCaption(), text);
}

void showCurrentException()
{
    try {
        throw;
    } catch (const store::StoreError &error) {
        showStandardError(error.message());
    } catch (const std::exception &error) {
        showStandardError(QString::fromUtf8(error.what()));
    } catch (...) {
        showStandardError(QStringLiteral("Errore imprevisto."));
    }
}

} // namespace desk::frame
