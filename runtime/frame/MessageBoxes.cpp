#include "MessageBoxes.h"

#include "runtime/store/StoreError.h"
#include "runtime/suite/ProgramCaption.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace desk::suite {

namespace {

void showBox(QMessageBox::Icon icon, const QString &title, const QString &text)
{
    QMessageBox box(icon, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace

void ShowOpenError(const QString &text)
{
    showBox(QMessageBox::Information, QStringLiteral("Errore apertura programma"), text);
}

void ShowInfo(const QString &text)
{
    showBox(QMessageBox::Information, QStringLiteral("Informazione"), text);
}

void ShowWarning(const QString &text)
{
    showBox(QMessageBox::Warning, QStringLiteral("Attenzione"), text);
}

bool AskConfirmation(const QString &text)
{
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Attenzione"), text,
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

void ShowMessage(const QString &text)
{
    showBox(QMessageBox::NoIcon, ProgramCaption(), text);
}

void ShowStandardError(const QString &text)
{
    showBox(QMessageBox::Critical, ProgramCaption(), text);
}

void ShowCurrentException()
{
    try {
        throw;
    } catch (const store::StoreError &error) {
        ShowStandardError(error.message());
    } catch (const std::exception &error) {
        ShowStandardError(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowStandardError(QStringLiteral("Errore imprevisto."));
    }
}

} // namespace desk::suite
