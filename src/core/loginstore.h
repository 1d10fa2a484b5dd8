#pragma once
// Operators and their permissions as the login reads them.

#include <QList>
#include <QString>
#include <QStringList>

namespace LoginStore {

struct Operator {
    QString number;
    QString password;  // null reads as empty
};

// Every operator in table order.
QList<Operator> operators();
// The name of the operator `number`, empty when there is none.
QString operatorName(const QString &number);
// The permission names that `number` holds, in the order of Permissions::names() ("0001"
// holds all).
QStringList permissionsOf(const QString &number);

// The login's password rule: the same length in bytes, and equal byte for byte once
// lower-case ASCII letters are taken as upper case.
bool passwordsMatch(const QString &typed, const QString &stored);

} // namespace LoginStore
