#pragma once
// The main menu's items that open a child window, in one table: the item (its object name,
// named once here), the window's caption and class, the permission that enables the item,
// and the window's page of the user's guide. The program's window factories
// (childwindows.cpp), the main window, the permission table and the help all read it.

#include <QList>
#include <QString>

namespace MenuItems {
inline constexpr char Operators[] = "N2";
inline constexpr char Password[] = "N11";
inline constexpr char ShopSettings[] = "N7";
inline constexpr char Intake[] = "N10";
inline constexpr char PickUp[] = "N29";
inline constexpr char Repair[] = "N30";
inline constexpr char Return[] = "N31";
inline constexpr char History[] = "N5";
inline constexpr char Reminders[] = "N6";
inline constexpr char Dashboard[] = "N32";
inline constexpr char LoanerStock[] = "N14";
inline constexpr char Lending[] = "N15";
inline constexpr char Loans[] = "N16";
} // namespace MenuItems

struct ChildWindowEntry {
    const char *item;
    const char *caption;
    const char *windowClass;
    const char *permission;  // as stored in 权限清单; nullptr: open to every operator
    const char *helpPage;    // in the guide's folder
};

namespace ChildWindowTable {

// In the order of the menus.
const QList<ChildWindowEntry> &all();
// The entry of menu item `item`, or nullptr.
const ChildWindowEntry *forItem(const QString &item);

} // namespace ChildWindowTable
