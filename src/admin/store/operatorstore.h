#pragma once
// The SQL of the operators (操作员) and their permission rows (权限清单), and of the
// password change. The administrator "0001" is never listed, created or deleted here.

#include "sql/dialect.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

namespace OperatorStore {

// The number the administrator holds; no other operator may take it.
bool isReserved(const QString &number);
// Whether an operator with exactly this number exists.
bool exists(const QString &number);
// The operator numbers other than the administrator's, in table order.
QStringList numbers();
// One SELECT with the values bound to its "?" in order.
struct ListQuery {
    QString statement;
    QVariantList values;
};
// The operator list: number, name and password of every operator other than the
// administrator, in table order.
ListQuery list();

// Adds an operator without permissions. The caller has checked the number.
void add(const QString &number, const QString &name, const QString &password);
// Removes an operator and its permission rows in one transaction; false when there is no
// such operator (nothing is written then).
bool remove(const QString &number);

// The permission names `number` holds, in the order of Permissions::names().
QStringList granted(const QString &number);
// Replaces the permission rows of `number` by `names` in one transaction. A row's xuhao is
// the table's largest xuhao before the change plus the name's position (1 to 14) in
// Permissions::names(), so numbers keep growing and gaps of unticked names stay.
// Throws a Refusal, writing nothing, when `number` is no operator or is the administrator.
void setPermissions(const QString &number, const QStringList &names);

// The stored password of `number`; null reads as empty.
QString password(const QString &number);
// Stores `password` for `number`.
void setPassword(const QString &number, const QString &password);

// Who works at which desk now: on a server every desk connected to it, this desk first,
// each with the operator signed in there; on a file database this desk alone. Throws SqlError.
QList<DeskSession> signedIn();

} // namespace OperatorStore
