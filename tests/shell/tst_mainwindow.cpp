/*
 * Drives the main window TMAIN through Qt Test slots. Each slot builds a fresh ProgramFixture
 * before the window, so settings written with SettingsFile are in place when the window reads them
 * at construction. Desk bundles a shown window whose four menu items open plain child widgets,
 * plus helpers that read the MDI area's captions, its active child and the 窗口 menu's window list.
 * Tests click items with clickItem, swap commands with setCommand, switch operators with
 * applyLogin and answer dialogs through Prompt::Script. They then check child reuse, shortcuts,
 * mnemonics, cascading, per-operator layouts, the exit question and the start timers.
 */
#include "shell/mainfrm.h"
#include "base/settingsfile.h"
#include "core/permissions.h"
#include "fixture.h"
#include "widgets/prompt.h"

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <memory>


namespace {

// A main window on a shop that needs no question at start, with its menu items `items`
// opening plain child windows captioned after them, each with a text box.
struct Desk {
    // Declared before window, so it is constructed first and destroyed last, and the settings
    // written in the constructor go to this fixture's files.
    ProgramFixture fixture;
    // Held by pointer so a test can drop it and build a new window on the same fixture, as
    // childWindowsKeepTheirPlaceAndSizeForTheirOperator does.
    std::unique_ptr<TMAIN> window;

    Desk()
    {
        // A shop name other than the default and 提醒 set to 0 keep both start timers from running
        // N6 or N7, as the second row of startTimers expects. They must be written before TMAIN is
        // built.
        SettingsFile::setText(QStringLiteral("店铺名称"), QStringLiteral("测试店"));
        SettingsFile::setText(QStringLiteral("提醒"), QStringLiteral("0"));
        window = std::make_unique<TMAIN>();
        window->resize(1000, 700);
        // Each item's caption is its own name, so captions() and active() return item names such
        // as N10.
        for (const char *item : {"N10", "N29", "N30", "N31"}) {
            window->registerChild(item, item, [] {
                auto *child = new QWidget;
                // The line edit is the focus proxy, so the child has a widget that can take focus;
                // the close-key test sends its keys to QApplication::focusWidget().
                child->setFocusProxy(new QLineEdit(child));
                // A fixed starting size gives the layout tests a known default geometry to compare
                // against.
                child->resize(300, 200);
                return child;
            });
        }
        window->show();
    }
    QMdiArea *area() const { return window->mdiArea(); }
    QStringList captions() const
    {
        QStringList open;
        // subWindowList() returns children in creation order by default, so the tests compare
        // captions as ordered lists.
        for (const QMdiSubWindow *child : area()->subWindowList())
            open << child->windowTitle();
        return open;
    }
    // Returns an empty string when no child is active, for example after all have been closed.
    QString active() const { return area()->activeSubWindow() ? area()->activeSubWindow()->windowTitle() : QString(); }
    // Looked up by the object name N34 on every call.
    QMenu *windowMenu() const { return window->findChild<QMenu *>(QStringLiteral("N34")); }
    // The open windows as the 窗口 menu lists them when it opens.
    QList<QAction *> listedWindows() const
    {
        // Emitting aboutToShow by hand makes the menu rebuild its window list without popping it
        // up.
        emit windowMenu()->aboutToShow();
        QList<QAction *> listed;
        for (QAction *action : windowMenu()->actions()) {
            // Only entries named WindowItem… form the window list; the menu's fixed entries are
            // skipped.
            if (action->objectName().startsWith(QLatin1String("WindowItem")))
                listed << action;
        }
        return listed;
    }
};

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Without a settings file, the title joins the default shop name, the product name and a
    // version, and the two labels show the first two parts.
    void captionAndTitlesWithoutSettingsFile()
    {
        ProgramFixture fixture;
        TMAIN window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Vesmar手机厂BrenvikV8.5"));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Vesmar手机厂"));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("Brenvik"));
    }

    void backgroundPicture_data()
    {
        // Rows with "-" write no 背景 key, an empty string writes an empty value, and anything else
        // is turned into a path inside the fixture folder.
        QTest::addColumn<QString>("stored");   // "-": no key
        QTest::addColumn<bool>("shown");
        QTest::newRow("default picture") << "-" << true;
        QTest::newRow("empty value uses the default") << "" << true;
        // A missing file and a file that is not an image must both hide Image1 without any prompt.
        QTest::newRow("missing file") << "nowhere/none.bmp" << false;
        QTest::newRow("not a picture") << "myini.ini" << false;
    }
    void backgroundPicture()
    {
        QFETCH(QString, stored);
        QFETCH(bool, shown);
        ProgramFixture fixture;
        QDir(fixture.folder()).mkpath(QStringLiteral("image"));
        // The default picture is saved as a real 40×30 BMP, so the first two rows have something
        // to load.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(SettingsFile::defaultBackgroundPicture(), "BMP"));
        if (stored != QLatin1String("-"))
            SettingsFile::setText(QStringLiteral("背景"), stored.isEmpty() ? stored : QDir(fixture.folder()).filePath(stored));
        TMAIN window;
        window.show();
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Image1"))->isVisible(), shown);
        // No row may raise a message box, even when loading the picture fails.
        QVERIFY(Prompt::Script::messages().isEmpty());
    }

    void openingAnOpenWindowBringsItBack()
    {
        ProgramFixture fixture;
        SettingsFile::setText(QStringLiteral("店铺名称"), QStringLiteral("测试店"));
        TMAIN window;
        // Counts factory calls, showing that a second click reuses the open window instead of
        // building a new one.
        int created = 0;
        window.registerChild(QStringLiteral("N10"), QStringLiteral("接机"), [&created] {
            ++created;
            return new QWidget;
        });
        window.registerChild(QStringLiteral("N29"), QStringLiteral("维修领机"), [] { return new QWidget; });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QMdiArea *area = window.mdiArea();
        window.clickItem(QStringLiteral("N10"));
        window.clickItem(QStringLiteral("N29"));
        QCOMPARE(area->subWindowList().size(), 2);
        // Creation order: N10 was clicked first.
        QMdiSubWindow *intake = area->subWindowList().constFirst();
        QCOMPARE(intake->windowTitle(), QStringLiteral("接机"));
        intake->showMinimized();
        // Minimising may hand activation to N29, so this check accepts either outcome.
        QVERIFY(area->activeSubWindow() != intake || intake->isMinimized());

        // Clicking the item of an open window must restore it from minimised, activate it and
        // focus its widget without calling the factory.
        window.clickItem(QStringLiteral("N10"));
        QCOMPARE(created, 1);
        QCOMPARE(area->subWindowList().size(), 2);
        QVERIFY(!intake->isMinimized());
        QCOMPARE(area->activeSubWindow(), intake);
        // Focus arrives through the event loop, hence the retrying check.
        QTRY_VERIFY(intake->widget()->hasFocus());

        // A window is found by the item that opened it, whatever its caption says now.
        intake->setWindowTitle(QStringLiteral("接机 - 华强店"));
        QVERIFY(window.activateChild(QStringLiteral("N10")));
        // N1 was never opened, so there is nothing to activate and activateChild returns false.
        QVERIFY(!window.activateChild(QStringLiteral("N1")));

        intake->close();
        // The removal is waited for with QTRY_COMPARE rather than checked at once.
        QTRY_COMPARE(area->subWindowList().size(), 1);
        window.clickItem(QStringLiteral("N10"));
        // After the close, a new click builds a fresh widget, so the counter reaches 2.
        QCOMPARE(created, 2);
        QCOMPARE(area->subWindowList().size(), 2);
    }

    void toolbarCommandsHaveShortcutsShownInTheirMenus_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("keys");
        // Each row ties a toolbar button to the menu item it runs and to that item's shortcut.
        QTest::newRow("接机") << "RzToolButton9" << "N10" << "Ctrl+1";
        QTest::newRow("维修领机") << "RzToolButton11" << "N29" << "Ctrl+2";
        QTest::newRow("维修报价") << "RzToolButton10" << "N30" << "Ctrl+3";
        QTest::newRow("返回") << "RzToolButton4" << "N31" << "Ctrl+4";
        QTest::newRow("报表查询") << "RzToolButton12" << "N5" << "Ctrl+5";
        QTest::newRow("系统帮助") << "RzToolButton14" << "N27" << "F1";
        QTest::newRow("暂时离开") << "RzToolButton5" << "N33" << "Ctrl+L";
        QTest::newRow("退出") << "RzToolButton6" << "N8" << "Ctrl+Q";
    }
    void toolbarCommandsHaveShortcutsShownInTheirMenus()
    {
        QFETCH(QString, button);
        QFETCH(QString, item);
        QFETCH(QString, keys);
        Desk desk;
        // Shortcuts are only sent once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(desk.window.get()));
        QStringList ran;
        // The item's command is replaced so that running it only records the item name. The key
        // sequence and the button must each run it exactly once.
        desk.window->setCommand(item, [&ran, item] { ran << item; });
        QAction *action = desk.window->findChild<QAction *>(item);
        QCOMPARE(action->shortcut(), QKeySequence(keys));
        QTest::keySequence(desk.window.get(), QKeySequence(keys));
        QCOMPARE(ran, QStringList({item}));
        desk.window->findChild<QToolButton *>(button)->click();
        QCOMPARE(ran, QStringList({item, item}));
        // The tooltip must contain the shortcut in the platform's native text form.
        QVERIFY(desk.window->findChild<QToolButton *>(button)->toolTip().contains(QKeySequence(keys).toString(QKeySequence::NativeText)));
    }

    void everyMenuAndItemHasItsOwnMnemonic()
    {
        Desk desk;
        QList<QAction *> menus = desk.window->menuBar()->actions();
        // Maps each non-separator action to its & mnemonic, or to "none: " plus its text when it
        // has none, so a missing mnemonic shows by name in a failed compare.
        const auto mnemonics = [](const QList<QAction *> &actions) {
            QStringList letters;
            for (const QAction *action : actions) {
                if (action->isSeparator())
                    continue;
                const QKeySequence mnemonic = QKeySequence::mnemonic(action->text());
                letters << (mnemonic.isEmpty() ? QStringLiteral("none: ") + action->text() : mnemonic.toString());
            }
            return letters;
        };
        const QStringList titles = mnemonics(menus);
        // A set as large as the list means no two menu titles share a letter.
        QCOMPARE(QSet<QString>(titles.cbegin(), titles.cend()).size(), titles.size());
        QCOMPARE(titles.filter(QStringLiteral("none")), QStringList());
        for (QAction *menu : menus) {
            const QStringList items = mnemonics(menu->menu()->actions());
            // Within each menu, item letters must be distinct; the joined list is printed on
            // failure.
            QVERIFY2(QSet<QString>(items.cbegin(), items.cend()).size() == items.size(), qPrintable(items.join(' ')));
            QCOMPARE(items.filter(QStringLiteral("none")), QStringList());
        }
    }

    void escapeAndCtrlWCloseTheActiveChildWindow_data()
    {
        // Each of the three key sequences must close only the active child.
        QTest::addColumn<QString>("keys");
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("Ctrl+W") << "Ctrl+W";
        QTest::newRow("Ctrl+F4") << "Ctrl+F4";
    }
    void escapeAndCtrlWCloseTheActiveChildWindow()
    {
        QFETCH(QString, keys);
        Desk desk;
        QVERIFY(QTest::qWaitForWindowActive(desk.window.get()));
        QAction *close = desk.window->findChild<QAction *>(QStringLiteral("N35"));
        // N35 is the close action; it is disabled while no child is open.
        QVERIFY(!close->isEnabled());
        desk.window->clickItem(QStringLiteral("N10"));
        desk.window->clickItem(QStringLiteral("N29"));
        QVERIFY(close->isEnabled());
        QTRY_VERIFY(QApplication::focusWidget());
        QCOMPARE(desk.active(), QStringLiteral("N29"));
        // The keys go to the focus widget, the line edit inside N29, so the shortcut must work
        // from inside a child.
        QTest::keySequence(QApplication::focusWidget(), QKeySequence(keys));
        // N29 closes, and N10, the only one left, becomes active.
        QTRY_COMPARE(desk.captions(), QStringList({"N10"}));
        QCOMPARE(desk.active(), QStringLiteral("N10"));
        // The second press goes to the main window itself; closing the last child must not close
        // the main window.
        QTest::keySequence(desk.window.get(), QKeySequence(keys));
        QTRY_VERIFY(desk.captions().isEmpty());
        QVERIFY(!close->isEnabled());
        QVERIFY(desk.window->isVisible());
    }

    void windowMenuListsTheOpenWindowsAndActivatesOne()
    {
        Desk desk;
        QVERIFY(desk.listedWindows().isEmpty());
        desk.window->clickItem(QStringLiteral("N10"));
        desk.window->clickItem(QStringLiteral("N29"));
        desk.window->clickItem(QStringLiteral("N30"));
        QList<QAction *> listed = desk.listedWindows();
        QStringList texts;
        for (const QAction *item : listed)
            texts << item->text() + (item->isChecked() ? QStringLiteral(" *") : QString());
        // Entries carry &1, &2… in creation order, and only the active window, N30 (opened last),
        // is checked.
        QCOMPARE(texts, QStringList({"&1 N10", "&2 N29", "&3 N30 *"}));
        listed.at(0)->trigger();
        QCOMPARE(desk.active(), QStringLiteral("N10"));

        // Closing N10 renumbers the rest: N30 moves from &3 to &2, and its object name moves to
        // WindowItem2 with it.
        desk.area()->activeSubWindow()->close();
        QTRY_COMPARE(desk.captions().size(), 2);
        listed = desk.listedWindows();
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.at(1)->text(), QStringLiteral("&2 N30"));
        QCOMPARE(listed.at(1)->objectName(), QStringLiteral("WindowItem2"));
    }

    void newChildWindowsCascade()
    {
        Desk desk;
        QVERIFY(QTest::qWaitForWindowExposed(desk.window.get()));
        for (const char *item : {"N10", "N29", "N30"})
            desk.window->clickItem(item);
        const QList<QMdiSubWindow *> open = desk.area()->subWindowList();
        // Children cascade: the first sits at the origin and each next one moves by the same
        // diagonal step.
        QCOMPARE(open.at(0)->pos(), QPoint(0, 0));
        const QPoint step = open.at(1)->pos();
        QVERIFY(step.x() > 0 && step.x() == step.y());
        // If the step were (30,30), the third window would sit at (60,60).
        QCOMPARE(open.at(2)->pos(), 2 * step);

        // A closed window's place is taken again.
        open.at(1)->close();
        QTRY_COMPARE(desk.captions().size(), 2);
        // With the second slot free, N31 opens at step rather than at three steps.
        desk.window->clickItem(QStringLiteral("N31"));
        QCOMPARE(desk.area()->activeSubWindow()->pos(), step);
    }

    void childWindowsKeepTheirPlaceAndSizeForTheirOperator()
    {
        Desk desk;
        QVERIFY(QTest::qWaitForWindowExposed(desk.window.get()));
        // Layouts are kept per operator, so operator 0001 logs in with every permission before any
        // window opens.
        desk.window->applyLogin(QStringLiteral("0001"), Permissions::names());
        desk.window->clickItem(QStringLiteral("N10"));
        // The default geometry, used at the end to show that another operator gets it.
        const QRect opened = desk.area()->activeSubWindow()->geometry();
        const QRect moved(70, 50, 420, 260);
        desk.area()->activeSubWindow()->setGeometry(moved);
        desk.area()->activeSubWindow()->close();
        QTRY_VERIFY(desk.captions().isEmpty());
        desk.window->clickItem(QStringLiteral("N10"));
        // For the same operator, reopening N10 after a close restores the moved geometry.
        QCOMPARE(desk.area()->activeSubWindow()->geometry(), moved);
        // Moves the window by (20,10), from (70,50) to (90,60), and leaves it open when the main
        // window closes.
        desk.area()->activeSubWindow()->move(90, 60);

        // The next start: kept also for a window still open at the exit.
        desk.window->close();
        // Replacing the pointer destroys the old window; the fixture and its settings stay.
        desk.window = std::make_unique<TMAIN>();
        desk.window->resize(1000, 700);
        desk.window->registerChild(QStringLiteral("N10"), QStringLiteral("N10"), [] {
            auto *child = new QWidget;
            child->resize(300, 200);
            return child;
        });
        desk.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(desk.window.get()));
        desk.window->applyLogin(QStringLiteral("0001"), Permissions::names());
        desk.window->clickItem(QStringLiteral("N10"));
        // (70,50,420,260) translated by (20,10) gives (90,60,420,260): the position stored at exit
        // combined with the size kept from the earlier close.
        QCOMPARE(desk.area()->activeSubWindow()->geometry(), moved.translated(20, 10));
        desk.area()->activeSubWindow()->close();
        QTRY_VERIFY(desk.captions().isEmpty());

        // Another operator has a layout of their own.
        desk.window->applyLogin(QStringLiteral("0002"), Permissions::names());
        desk.window->clickItem(QStringLiteral("N10"));
        QCOMPARE(desk.area()->activeSubWindow()->geometry(), opened);
    }

    void theDefaultLayoutCanBeRestored()
    {
        Desk desk;
        QVERIFY(QTest::qWaitForWindowExposed(desk.window.get()));
        desk.window->applyLogin(QStringLiteral("0001"), Permissions::names());
        desk.window->clickItem(QStringLiteral("N10"));
        desk.window->clickItem(QStringLiteral("N29"));
        QList<QMdiSubWindow *> open = desk.area()->subWindowList();
        // The default geometries of both windows, recorded before they are moved.
        const QList<QRect> opened{open.at(0)->geometry(), open.at(1)->geometry()};
        open.at(0)->setGeometry(200, 150, 500, 400);
        open.at(1)->setGeometry(10, 300, 250, 150);
        // N29 is closed after its move, so its moved geometry is stored but no longer on screen.
        open.at(1)->close();
        QTRY_COMPARE(desk.captions().size(), 1);

        // N37 restores the default layout: the open N10 moves back, and the stored geometry of the
        // closed N29 is dropped.
        desk.window->clickItem(QStringLiteral("N37"));
        QCOMPARE(open.at(0)->geometry(), opened.at(0));
        // Forgotten: the closed window opens at its default again.
        desk.window->clickItem(QStringLiteral("N29"));
        // Only the size is compared, because a reopened window's position follows the cascade.
        QCOMPARE(desk.area()->activeSubWindow()->size(), opened.at(1).size());
        QCOMPARE(desk.window->findChild<QAction *>(QStringLiteral("N37"))->text(), QStringLiteral("恢复默认窗口布局(&R)"));
    }

    void exitQuestion()
    {
        ProgramFixture fixture;
        TMAIN window;
        int backups = 0;
        // Counts exit-hook calls; the hook must run only once exit is confirmed.
        window.setExitHook([&backups] { ++backups; });
        window.registerChild(QStringLiteral("N10"), QStringLiteral("接机"), [] { return new QWidget; });
        window.show();
        window.clickItem(QStringLiteral("N10"));
        // Clears the prompts shown so far, so the checks below see only the exit question.
        Prompt::Script::clearShown();

        // Cancel must leave the main window and its child open and skip the hook.
        Prompt::Script::answer(Prompt::Answer::Cancel);
        window.clickItem(QStringLiteral("N8"));
        QCOMPARE(Prompt::Script::messages(), QStringList({"确实要退出本系统吗？"}));
        QCOMPARE(Prompt::Script::shown().last().caption, QStringLiteral("系统提示"));
        QCOMPARE(Prompt::Script::shown().last().buttons, Prompt::Buttons::OkCancel);
        QVERIFY(window.isVisible());
        QCOMPARE(window.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(backups, 0);

        // Ok hides the main window and runs the hook exactly once.
        Prompt::Script::answer(Prompt::Answer::Ok);
        window.clickItem(QStringLiteral("N8"));
        QVERIFY(!window.isVisible());
        QCOMPARE(backups, 1);
    }

    void startTimers_data()
    {
        QTest::addColumn<QString>("shopName");   // empty: not set
        QTest::addColumn<QString>("remind");     // empty: not set
        QTest::addColumn<bool>("reminderOpened");
        QTest::addColumn<bool>("shopNameAsked");
        // With no settings file, both timers act: N6 runs, and N7 runs along with the shop-name
        // message.
        QTest::newRow("no settings file") << "" << "" << true << true;
        QTest::newRow("shop name set, reminders off") << "华强店" << "0" << false << false;
        // A shop name equal to the default still leads to N7 and the message; 提醒 set to 1 lets N6
        // run.
        QTest::newRow("default name written out") << "Vesmar手机厂" << "1" << true << true;
    }
    void startTimers()
    {
        QFETCH(QString, shopName);
        QFETCH(QString, remind);
        QFETCH(bool, reminderOpened);
        QFETCH(bool, shopNameAsked);
        ProgramFixture fixture;
        if (!shopName.isEmpty())
            SettingsFile::setText(QStringLiteral("店铺名称"), shopName);
        if (!remind.isEmpty())
            SettingsFile::setText(QStringLiteral("提醒"), remind);
        TMAIN window;
        QStringList clicked;
        window.setCommand(QStringLiteral("N6"), [&clicked] { clicked << "N6"; });
        window.setCommand(QStringLiteral("N7"), [&clicked] { clicked << "N7"; });
        window.show();
        QTest::qWait(1000);  // both 100 ms timers have long fired, even on a busy machine
        QCOMPARE(clicked.contains("N6"), reminderOpened);
        QCOMPARE(clicked.contains("N7"), shopNameAsked);
        QCOMPARE(Prompt::Script::messages().contains(QStringLiteral("请修改您的手机厂名称！")), shopNameAsked);
    }

    void disabledItemsAreNotOpenedByTheTimers()
    {
        ProgramFixture fixture;
        TMAIN window;
        QStringList clicked;
        window.setCommand(QStringLiteral("N6"), [&clicked] { clicked << "N6"; });
        window.setCommand(QStringLiteral("N7"), [&clicked] { clicked << "N7"; });
        // Operator 0003 holds no permissions, so the timers must not run N6 or N7, yet the
        // shop-name message is still shown.
        window.applyLogin(QStringLiteral("0003"), {});
        window.show();
        QTest::qWait(1000);  // both 100 ms timers have long fired, even on a busy machine
        QVERIFY(clicked.isEmpty());
        QCOMPARE(Prompt::Script::messages(), QStringList({"请修改您的手机厂名称！"}));
    }

    void titlesAreCentred()
    {
        ProgramFixture fixture;
        TMAIN window;
        window.resize(1000, 700);
        window.show();
        auto *product = window.findChild<QLabel *>(QStringLiteral("Label2"));
        const QRect frame = window.frameGeometry();
        // Label2 is centred on the frame geometry, including the window frame, using integer
        // halves.
        QCOMPARE(product->x(), (frame.width() - product->width()) / 2);
        QCOMPARE(product->y(), (frame.height() - product->height()) / 2);
    }
};

// Supplies main(), which creates the QApplication and runs every private slot. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
