#include "session.h"

#include "dm1frm.h"
#include "sql/dialect.h"
#include "sql/sql.h"

#include <QSysInfo>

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
    if (!DataModule::isOpen())
        return;
    // Other desks' operators windows show who works here; a server that does not take the
    // name leaves the sign-in as it is.
    try {
        Sql::dialect().signIn(Sql::connection(), currentOperator);
    } catch (const SqlError &) {
    }
}

QString desk()
{
    const QString configured = DataModule::opened().applicationName;
    return configured.isEmpty() ? QSysInfo::machineHostName() : configured;
}

bool isAdministrator() { return values().currentOperator == QLatin1String(AdministratorNumber); }

} // namespace Session
