#pragma once
// The fixed list of permissions: the name stored in 权限清单 (quanxianming) and the main-menu
// items it enables. The login reads these names, the main window enables the items by them
// and the permission editor offers them, all in this order. The toolbar's buttons follow the
// items they click. An item not listed here is open to every operator; to gate a new item,
// add its name to the items of its permission.

#include <QString>
#include <QStringList>

namespace Permissions {

struct Permission {
    QString name;       // as stored in the database
    QStringList items;  // object names of the menu items it enables, such as "N10"
};

const QList<Permission> &all();
// The permission names, in order.
QStringList names();

} // namespace Permissions
