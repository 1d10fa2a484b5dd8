#pragma once
// Claims on records: a write that changes a record only as the clerk last saw it (at the stage
// its list showed, with the value its window read), so that another desk's work since then
// is refused instead of overwritten.

#include <QSqlQuery>
#include <QString>

namespace Claim {

// The refusal text for the phone `number`, handled since its list was read.
QString handledAlready(const QString &number);
// The refusal text for the record `number`, changed since its window read it.
QString changedMeanwhile(const QString &number);

// Throws a Refusal (handledAlready) unless `update` changed exactly one record.
void require(const QSqlQuery &update, const QString &number);

} // namespace Claim
