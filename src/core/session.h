#pragma once
// The operator who logged in, and the password typed then, fixed for the whole run.

#include <QString>

namespace Session {

QString currentOperator();
QString loginPassword();
// Also shows the other desks who signed in here (Dialect::desks).
void set(const QString &currentOperator, const QString &loginPassword);

// This desk's name: the one its database settings give (服务台), or the machine's. Rows a
// desk keeps for itself in shared tables carry it.
QString desk();

inline constexpr char AdministratorNumber[] = "0001";
bool isAdministrator();

} // namespace Session
