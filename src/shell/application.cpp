#include "application.h"

#include "widgets/generalerror.h"
#include "base/programtitle.h"
#include "widgets/dateeditkeys.h"
#include "widgets/programstyle.h"
#include "sql/sql.h"

#include <QFont>
#include <QIcon>
#include <QLibraryInfo>
#include <QTranslator>

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // The name only: a display name would be appended to every window title.
    setApplicationName(ProgramTitle::name());
    setDesktopFileName(QStringLiteral("brenvik"));
    applyLook();
    DateEditKeys::install();
}

void Application::applyLook()
{
    setStyle(new ProgramStyle);
    // One icon set for the toolbar whatever the desktop uses; icons it lacks fall back to
    // the style's own.
    QIcon::setThemeName(QStringLiteral("Adwaita"));
    setWindowIcon(programIcon());
    // Dates, the clock and Qt's own texts speak Chinese whatever the desktop's language.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // The program's font names, mapped onto the CJK faces Debian ships.
    QFont::insertSubstitution(QStringLiteral("宋体"), QStringLiteral("AR PL UMing CN"));
    QFont::insertSubstitution(QStringLiteral("楷体_GB2312"), QStringLiteral("AR PL UKai CN"));
    QFont::insertSubstitution(QStringLiteral("华文行楷"), QStringLiteral("AR PL UKai CN"));
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    // Characters beyond the basic plane (𠀀 and the rest of the CJK extensions) are in
    // none of the faces above: the Hanazono faces draw them.
    font.setFamilies({QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("HanaMinA"),
                      QStringLiteral("HanaMinB")});
    font.setPointSize(10);
    setFont(font);
    auto *translator = new QTranslator(this);
    if (translator->load(QLocale(), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(translator);
}

QIcon Application::programIcon()
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/icons/brenvik-48.png"));
    icon.addFile(QStringLiteral(":/icons/brenvik-256.png"));
    return icon;
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const Failure &error) {
        GeneralError::show(activeWindow(), error.message());
    } catch (const std::exception &error) {
        GeneralError::show(activeWindow(), QString::fromLocal8Bit(error.what()));
    }
    return false;
}
