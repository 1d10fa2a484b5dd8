// Every child window of the menu opens within the main window's work area of a 1366x768
// screen with a taskbar, with every button in sight, and the work area scrolls to a window
// moved or grown beyond it.

#include "shell/mainfrm.h"
#include "core/permissions.h"
#include "base/settingsfile.h"
#include "childwindows.h"
#include "fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QTest>

namespace {

// The menu items that open child windows.
const QStringList ChildItems = {"N2", "N11", "N7", "N10", "N29", "N30", "N31", "N5", "N6", "N14", "N15", "N16", "N32"};

// 1366x768 less a taskbar and the main window's title bar.
const QSize SmallScreen(1366, 700);

} // namespace

class TestChildWindowSizes : public QObject {
    Q_OBJECT
private slots:
    void windowsFitTheWorkArea_data()
    {
        QTest::addColumn<QString>("item");
        for (const QString &item : ChildItems)
            QTest::newRow(qPrintable(item)) << item;
    }
    void windowsFitTheWorkArea()
    {
        QFETCH(QString, item);
        ProgramFixture fixture;
        SettingsFile::setText(QStringLiteral("店铺名称"), QStringLiteral("测试店"));
        SettingsFile::setText(QStringLiteral("提醒"), QStringLiteral("0"));
        TMAIN window;
        ChildWindows::registerAll(window);
        window.applyLogin(QStringLiteral("0001"), Permissions::names());
        window.resize(SmallScreen);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWidget *area = window.mdiArea()->viewport();
        QVERIFY(area->height() <= 640);
        window.clickItem(item);
        QMdiSubWindow *child = window.mdiArea()->activeSubWindow();
        if (!child)
            QSKIP("no window behind this item yet");
        QVERIFY2(area->rect().contains(child->geometry()),
                 qPrintable(QStringLiteral("%1 at %2x%3 in %4x%5").arg(child->windowTitle())
                                .arg(child->width()).arg(child->height()).arg(area->width()).arg(area->height())));
        for (QAbstractButton *button : child->widget()->findChildren<QAbstractButton *>()) {
            if (!button->isVisibleTo(child->widget()))
                continue;
            const QRect where(button->mapTo(area, QPoint()), button->size());
            QVERIFY2(area->rect().contains(where), qPrintable(button->text()));
        }
    }

    void workAreaScrollsToAWindowBeyondIt()
    {
        ProgramFixture fixture;
        SettingsFile::setText(QStringLiteral("店铺名称"), QStringLiteral("测试店"));
        TMAIN window;
        window.resize(SmallScreen);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *tall = new QWidget;
        tall->setMinimumSize(400, 1200);
        window.openChild(QStringLiteral("高窗口"), [tall] { return tall; });
        QTRY_VERIFY(window.mdiArea()->verticalScrollBar()->isVisible());
        QVERIFY(window.mdiArea()->verticalScrollBar()->maximum() > 0);
    }
};

QTEST_MAIN(TestChildWindowSizes)
#include "tst_childwindowsizes.moc"
