/*
 * Sets the application's name, style, icon, locale, font substitutions and default font, and loads
 * Qt's own translations. notify wraps the delivery of every event, so an SqlError or other
 * std::exception escaping a slot is shown through GeneralError over the active window instead of
 * ending the program.
 */
#include "application.h"

#include "generalerror.h"
#include "platform/sql.h"

#include <QFont>
#include <QLibraryInfo>
#include <QStyle>
#include <QStyleFactory>
#include <QTranslator>

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("手机厂Brenvik"));
    setApplicationDisplayName(QStringLiteral("手机厂Brenvik"));
    applyLook();
}

void Application::applyLook()
{
    setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    setWindowIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    // Dates, the clock and Qt's own texts speak Chinese whatever the desktop's language.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The program's font names, mapped onto the CJK faces Debian ships.
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN"));
    QFont::insertSubstitution(QStringLiteral("楷体_GB2312"), QStringLiteral("AR PL UKai CN"));
    QFont::insertSubstitution(QStringLiteral("华文行楷"), QStringLiteral("AR PL UKai CN"));
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPointSize(10);
    setFont(font);
    auto *translator = new QTranslator(this);
    // QLocale() is the default locale set above, so this line must run after it; when no qtbase
    // file exists for that locale the translator is simply not installed.
    if (translator->load(QLocale(), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        // SqlError is caught before std::exception so that its own message() text is shown.
        return QApplication::notify(receiver, event);
    } catch (const SqlError &error) {
        GeneralError::show(activeWindow(), error.message());
    } catch (const std::exception &error) {
        GeneralError::show(activeWindow(), QString::fromLocal8Bit(error.what()));
    }
    // Only reached after a caught exception, which reports the event as not handled.
    return false;
}
