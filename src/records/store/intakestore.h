#pragma once
// Booking phones in: the checks before a save, the save itself, and the value lists of the
// intake window's drop-downs.

#include "base/failure.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace IntakeStore {

// One grid row as typed; `row` is its number in the grid (1 to 1000).
struct Row {
    int row = 0;
    QString model, serial, colour, accessories, price, fault, opinion, request, remark;
    bool isEmpty() const;
    // 型号, 配件 and 客户要求 are all filled.
    bool isComplete() const;
};

struct Header {
    QString customer;
    QString phone;
    QDate arrival;
    QDate intake;
    QString operatorNumber;
};

// Why a save may not start: a refusal with the caption and icon of its message, and where
// the clerk should look.
class Problem : public Refusal {
public:
    enum class Focus { Customer, Phone, Row, None };
    Problem(Focus where, const QString &message, const QString &messageCaption, bool withQuestionIcon, int atRow = 0)
        : Refusal(message), focus(where), caption(messageCaption), questionIcon(withQuestionIcon), row(atRow)
    {
    }
    Focus focus;
    QString caption;
    bool questionIcon;
    int row;
};

// Throws Problem when the save may not start.
void check(const Header &header, const QList<Row> &rows);

// Inserts every row that names a model, in order, in one transaction: one batch number for
// the save, consecutive record numbers. `numbered` is told each record number as it is
// given. An empty price is stored as 0; a price that is no number stops the save, rolls it
// back and throws a Refusal naming the row. Returns the rows stored.
int save(const Header &header, const QList<Row> &rows,
         const std::function<void(const Row &, const QString &)> &numbered = {});

// The phone of the customer's latest intake, empty when there is none.
QString latestPhone(const QString &customer);

} // namespace IntakeStore
