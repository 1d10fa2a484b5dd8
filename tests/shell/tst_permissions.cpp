/*
 * Checks that the Permissions table gates the main window's menu items and the toolbar buttons
 * that reach them. Desk replaces each menu item's command with one that records the item's object
 * name, and each toolbar button's own command with a no-op, so clicking a button records only the
 * item it runs. Tests log operator 0002 in with all permissions, none, or one, and compare the
 * enabled items and the items the toolbar reaches.
 */
#include "shell/mainfrm.h"
#include "core/permissions.h"
#include "fixture.h"

#include <QAction>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace {

// A main window whose menu items and toolbar commands only note that they ran.
struct Desk {
    TMAIN window;
    QStringList ran;

    Desk()
    {
        for (QAction *item : menuItems())
            window.setCommand(item->objectName(), [this, item] { ran << item->objectName(); });
        for (QToolButton *button : toolButtons())
            window.setCommand(button->objectName(), [] {});
    }
    QList<QAction *> menuItems()
    {
        QList<QAction *> items;
        for (QAction *menu : window.menuBar()->actions()) {
            // Assumes every menu-bar action has a menu; separators are collected too.
            for (QAction *item : menu->menu()->actions())
                items << item;
        }
        return items;
    }
    QList<QToolButton *> toolButtons()
    {
        return window.findChild<QToolBar *>(QStringLiteral("RzToolbar2"))->findChildren<QToolButton *>();
    }
    QSet<QString> enabledItems()
    {
        QSet<QString> names;
        for (QAction *item : menuItems()) {
            if (item->isEnabled())
                names << item->objectName();
        }
        return names;
    }
    // The menu items the toolbar opens, clicking every button once.
    QSet<QString> openedByToolbar()
    {
        // Cleared first, so only this round's clicks count; a button whose item is disabled adds
        // nothing.
        ran.clear();
        for (QToolButton *button : toolButtons())
            button->click();
        return QSet<QString>(ran.cbegin(), ran.cend());
    }
};

// Every item named by any permission, with duplicates kept so tableNamesEveryItemOnce can detect
// them.
QStringList gatedItems()
{
    QStringList items;
    for (const Permissions::Permission &permission : Permissions::all())
        items << permission.items;
    return items;
}

} // namespace

class TestPermissions : public QObject {
    Q_OBJECT
private slots:
    void tableNamesEveryItemOnce()
    {
        ProgramFixture fixture;
        Desk desk;
        QStringList menu;
        for (QAction *item : desk.menuItems())
            menu << item->objectName();
        const QStringList gated = gatedItems();
        // No item may appear under two permissions, and each listed item must exist in the menus.
        QCOMPARE(QSet<QString>(gated.cbegin(), gated.cend()).size(), gated.size());
        for (const QString &item : gated)
            QVERIFY2(menu.contains(item), qPrintable(item));
        const QStringList names = Permissions::names();
        // Permission names must be distinct, one per table entry.
        QCOMPARE(QSet<QString>(names.cbegin(), names.cend()).size(), Permissions::all().size());
    }

    void eachPermissionEnablesOnlyItsItems_data()
    {
        QTest::addColumn<QString>("permission");
        QTest::addColumn<QStringList>("items");
        for (const Permissions::Permission &permission : Permissions::all())
            QTest::newRow(qPrintable(permission.name)) << permission.name << permission.items;
    }
    void eachPermissionEnablesOnlyItsItems()
    {
        QFETCH(QString, permission);
        QFETCH(QStringList, items);
        ProgramFixture fixture;
        Desk desk;
        // With every permission held, the toolbar reaches its full set of items, which must not be
        // empty.
        desk.window.applyLogin(QStringLiteral("0002"), Permissions::names());
        const QSet<QString> toolbarItems = desk.openedByToolbar();
        QVERIFY(!toolbarItems.isEmpty());
        // With none held, no gated item may be enabled; open and openByToolbar form the ungated
        // baseline.
        desk.window.applyLogin(QStringLiteral("0002"), {});
        const QSet<QString> open = desk.enabledItems();
        for (const QString &item : gatedItems())
            QVERIFY2(!open.contains(item), qPrintable(item));
        const QSet<QString> openByToolbar = desk.openedByToolbar();

        desk.window.applyLogin(QStringLiteral("0002"), {permission});
        // One permission adds exactly its own items to the baseline.
        QCOMPARE(desk.enabledItems(), open + QSet<QString>(items.cbegin(), items.cend()));
        // A toolbar button follows its item: it opens the item once the permission is held.
        QSet<QString> expected = openByToolbar;
        for (const QString &item : items) {
            if (toolbarItems.contains(item))
                expected << item;
        }
        QCOMPARE(desk.openedByToolbar(), expected);
        // Buttons stay enabled whatever is held; only what they run changes.
        for (QToolButton *button : desk.toolButtons())
            QVERIFY(button->isEnabled());
    }
};

// Supplies main() for this test class; the moc include is needed for the Q_OBJECT class declared
// in this .cpp.
QTEST_MAIN(TestPermissions)
#include "tst_permissions.moc"
