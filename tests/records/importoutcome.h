#pragma once
// What an import of a workbook came to, for tests that look at a failure's text: the rows
// stored, or the text of the Failure that stored nothing.

#include "base/failure.h"
#include "records/store/importstore.h"

struct ImportOutcome {
    std::optional<ImportStore::Booked> imported;
    QString error;

    int stored() const { return imported ? imported->count : -1; }
};

inline ImportOutcome importWorkbook(const QString &path, const QString &sheet, const QString &operatorNumber)
{
    ImportOutcome outcome;
    try {
        outcome.imported = ImportStore::importRecords(path, sheet, operatorNumber);
    } catch (const Failure &failure) {
        outcome.error = failure.message();
    }
    return outcome;
}
