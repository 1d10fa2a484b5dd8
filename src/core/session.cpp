#include "session.h"

namespace Session {
namespace {
struct Values {
    QString currentOperator;
    QString loginPassword;
};
Values &values()
{
    static Values v;
    return v;
}
} // namespace

QString currentOperator() { return values().currentOperator; }
QString loginPassword() { return values().loginPassword; }

void set(const QString &currentOperator, const QString &loginPassword)
{
    values() = Values{currentOperator, loginPassword};
}

bool isAdministrator() { return values().currentOperator == QLatin1String(AdministratorNumber); }

} // namespace Session
