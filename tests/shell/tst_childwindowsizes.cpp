// Every child window of the menu, as its table describes it, opens within the main window's
// work area of a 1366x768 screen with a taskbar, with every button in sight, and the work
// area scrolls to a window moved or grown beyond it.

#include "shell/mainfrm.h"
#include "core/childwindowtable.h"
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


// 1366x768 less a taskbar and the main window's title bar.
const QSize SmallScreen(1366, 700);

} // namespace

class TestChildWindowSizes : public QObject {
    Q_OBJECT
private slots:
    void windowsFitTheWorkArea_data()
    {
        QTest::addColumn<QString>("item");
        for (const ChildWindowEntry &window : ChildWindowTable::all())
            QTest::newRow(window.item) << QString::fromLatin1(window.item);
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
        // The table's caption and class are the window's.
        QVERIFY(child);
        const ChildWindowEntry *entry = ChildWindowTable::forItem(item);
        QCOMPARE(child->windowTitle(), QString::fromUtf8(entry->caption));
        QCOMPARE(QLatin1String(child->widget()->metaObject()->className()), QLatin1String(entry->windowClass));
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
        window.openChild(QStringLiteral("tall"), QStringLiteral("高窗口"), [tall] { return tall; });
        QTRY_VERIFY(window.mdiArea()->verticalScrollBar()->isVisible());
        QVERIFY(window.mdiArea()->verticalScrollBar()->maximum() > 0);
    }
};

QTEST_MAIN(TestChildWindowSizes)
#include "tst_childwindowsizes.moc"
