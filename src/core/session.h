#pragma once
// The operator who logged in, and the password typed then, fixed for the whole run.

#include <QString>

namespace Session {

QString currentOperator();
QString loginPassword();
void set(const QString &currentOperator, const QString &loginPassword);

inline constexpr char AdministratorNumber[] = "0001";
bool isAdministrator();

} // namespace Session
