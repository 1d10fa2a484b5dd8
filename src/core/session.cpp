#include "session.h"

#include "dm1frm.h"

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
}

QString desk()
{
    const QString configured = DataModule::opened().applicationName;
    return configured.isEmpty() ? QSysInfo::machineHostName() : configured;
}

bool isAdministrator() { return values().currentOperator == QLatin1String(AdministratorNumber); }

} // namespace Session
