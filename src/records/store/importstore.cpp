#include "importstore.h"

#include "recordnumber.h"
#include "core/serialindex.h"
#include "base/dateformat.h"
#include "sql/dialect.h"
#include "sql/sql.h"
#include "formats/xlsreader.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>
#include <QVector>

namespace ImportStore {
namespace {

// The worksheet columns an import reads, in the order of `headingNames`.
enum Column {
    Model, Serial, Colour, Accessories, Price, Fault, Handling, Request, Remark,
    Customer, Phone, IntakeDate, ArrivalDate, ColumnCount
};

const char *const headingNames[ColumnCount] = {
    "型号", "串码", "颜色", "配件", "价格", "故障现象", "处理意见",
    "客户要求", "接机备注", "顾客名称", "电话", "接机日期", "客户发货日期",
};

// Records written by one statement: on a server, one round trip for many rows.
constexpr int RowsPerStatement = 500;

// The insert of `rows` records in one statement.
QString insertStatement(qsizetype rows)
{
    const QString row = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, 0, 0, 0)");
    return QStringLiteral("insert into 流水记录(编号, 编号1, 型号, 串码, 颜色, 配件, 价格, 故障现象, 处理意见, 客户要求,"
                          " 接机备注, 顾客名称, 电话, 接机日期, 客户发货日期, 接机经手人,"
                          " 退货, 已检测, 已返回, 已维修, 已换机, 新价格, 维修价格) values ")
           + QStringList(int(rows), row).join(QStringLiteral(", "));
}

// Where each heading stands in the sheet. Throws a Refusal naming every missing heading.
QVector<int> columnPositions(const QStringList &sheetHeadings)
{
    QStringList trimmed;
    for (const QString &heading : sheetHeadings)
        trimmed << heading.trimmed();
    QVector<int> positions;
    QStringList missing;
    for (const char *name : headingNames) {
        const QString heading = QString::fromUtf8(name);
        positions << int(trimmed.indexOf(heading));
        if (positions.last() < 0)
            missing << QStringLiteral("“%1”").arg(heading);
    }
    if (!missing.isEmpty())
        throw Refusal(QStringLiteral("工作表的第一行缺少列%1，无法导入。").arg(missing.join(QStringLiteral("、"))));
    return positions;
}

// A cell's value as read: dates in the program's date format, texts untrimmed, a blank cell
// an empty text, as the intake stores an empty box (a null would drop the phone from
// every search of that column).
QString cellText(const QVariant &cell)
{
    switch (cell.metaType().id()) {
    case QMetaType::QDate:
        return DateFormat::text(cell.toDate());
    case QMetaType::QDateTime:
        return DateFormat::text(cell.toDateTime().date()) + QLatin1Char(' ')
               + cell.toDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QTime:
        return cell.toTime().toString(QStringLiteral("HH:mm:ss"));
    default:
        return Sql::textValue(cell.toString()).toString();
    }
}

// A date typed as text: in the program's date format or as year, month and day.
QDate dateFromText(const QString &text)
{
    const QDate local = QLocale().toDate(text, DateFormat::pattern());
    if (local.isValid())
        return local;
    for (const char *format : {"yyyy-M-d", "yyyy/M/d", "yyyy.M.d"}) {
        const QDate date = QDate::fromString(text, QLatin1String(format));
        if (date.isValid())
            return date;
    }
    return {};
}

// An intake or arrival date: today when blank. Throws a Refusal when it is no date.
QVariant dateValue(const QVariant &cell, const QString &what, const QDate &today)
{
    const QString text = cellText(cell).trimmed();
    QDate date;
    if (text.isEmpty())
        date = today;
    else if (cell.metaType().id() == QMetaType::QDate)
        date = cell.toDate();
    else if (cell.metaType().id() == QMetaType::QDateTime)
        date = cell.toDateTime().date();
    else if (cell.metaType().id() == QMetaType::QString)
        date = dateFromText(text);
    if (!date.isValid())
        throw Refusal(QStringLiteral("%1“%2”不是有效的日期").arg(what, text));
    return Sql::dateValue(date);
}

// The values of a row as the insert takes them, from 型号 to 客户发货日期. Throws a
// Refusal when its price or a date cannot be taken.
QVariantList rowValues(const QVariantList &row, const QVector<int> &columns, const QDate &today)
{
    const auto cell = [&](Column column) { return row.at(columns.at(column)); };
    const auto text = [&](Column column) { return cellText(cell(column)); };
    return {text(Model), text(Serial), text(Colour), text(Accessories),
            Sql::userNumberOrZero(text(Price), QStringLiteral("价格")),
            text(Fault), text(Handling), text(Request), text(Remark),
            text(Customer), text(Phone),
            dateValue(cell(IntakeDate), QStringLiteral("接机日期"), today),
            dateValue(cell(ArrivalDate), QStringLiteral("客户发货日期"), today)};
}

// Why row `sheetRow` of the sheet stopped the import.
QString failedRow(int sheetRow, const Failure &failure)
{
    return QStringLiteral("工作表第%1行无法导入：%2。\n本次导入已全部撤销，没有导入任何记录。")
        .arg(sheetRow)
        .arg(failure.message());
}

// Why the rows `firstRow` to `lastRow` of the sheet, written together, stopped the import.
QString failedRows(int firstRow, int lastRow, const Failure &failure)
{
    return QStringLiteral("工作表第%1至%2行无法导入：%3。\n本次导入已全部撤销，没有导入任何记录。")
        .arg(firstRow)
        .arg(lastRow)
        .arg(failure.message());
}

// Rows go by in steps of this many between two reports of progress.
constexpr int reportStep = 256;

// False when `done` rows are a step and `progress`, told of them, stops the import.
bool goesOn(const Progress &progress, qint64 done, qint64 total)
{
    return !progress || done % reportStep != 0 || progress(done, total);
}

} // namespace

QStringList headings()
{
    QStringList names;
    for (const char *name : headingNames)
        names << QString::fromUtf8(name);
    return names;
}

std::optional<Workbook> Workbook::read(const QString &path, const QString &sheet, const Progress &progress)
{
    XlsReader reader;
    QString unreadable;
    if (!reader.open(path, sheet, &unreadable))
        throw Refusal(unreadable);
    const QVector<int> columns = columnPositions(reader.headings());
    const QDate today = QDate::currentDate();
    Workbook workbook;
    for (int index = 0; index < reader.rowCount(); ++index) {
        if (!goesOn(progress, index, reader.rowCount()))
            return std::nullopt;
        const QVariantList row = reader.row(index);
        if (cellText(row.at(columns.at(Model))).trimmed().isEmpty())
            continue;
        // The heading is the sheet's row 1, so data row 0 is row 2.
        const int sheetRow = index + 2;
        try {
            workbook.m_rows.append(Row{sheetRow, rowValues(row, columns, today)});
        } catch (const Refusal &refusal) {
            throw Refusal(failedRow(sheetRow, refusal));
        }
    }
    return workbook;
}

QList<Imei::WrongSerial> Workbook::wrongSerials() const
{
    QList<Imei::WrongSerial> wrong;
    for (const Row &row : m_rows) {
        const QString serial = row.values.at(Serial).toString();
        if (const auto expected = Imei::wrongCheckDigit(serial))
            wrong << Imei::WrongSerial{QStringLiteral("工作表第%1行：").arg(row.sheetRow), serial, *expected};
    }
    return wrong;
}

bool Workbook::insertRows(const QString &operatorNumber, const Progress &progress, Booked &booked) const
{
    RecordNumber::takeNumbering();
    const QString batch = RecordNumber::nextBatch();
    Sql::Prepared full(insertStatement(RowsPerStatement));
    for (qsizetype start = 0; start < m_rows.size(); start += RowsPerStatement) {
        if (progress && !progress(booked.count, m_rows.size()))
            return false;
        const QList<Row> rows = m_rows.mid(start, RowsPerStatement);
        QVariantList values;
        QString record = booked.last;
        for (const Row &row : rows) {
            // Each number follows the one before, as a fresh maximum would.
            record = record.isEmpty() ? RecordNumber::nextRecord() : RecordNumber::after(record);
            values << record << batch;
            values += row.values;
            values << operatorNumber;
        }
        try {
            if (rows.size() == RowsPerStatement)
                full.exec(values);
            else
                Sql::Prepared(insertStatement(rows.size())).exec(values);
        } catch (const SqlError &error) {
            // A database that cannot serve (busy, full, read-only) is no fault of the rows. The
            // code stays, so that a number another desk took meanwhile starts the import again.
            if (error.kind() == SqlError::Kind::Database)
                throw SqlError(error.message() + QStringLiteral("\n本次导入已全部撤销，没有导入任何记录。"), error.kind(),
                               error.code());
            throw SqlError(failedRows(rows.first().sheetRow, rows.last().sheetRow, error), error.kind(), error.code());
        }
        if (booked.first.isEmpty())
            booked.first = values.first().toString();
        booked.last = record;
        booked.count += int(rows.size());
    }
    return true;
}

std::optional<Booked> Workbook::store(const QString &operatorNumber, const Progress &progress) const
{
    // A stopped import leaves the transaction by this, which rolls it back.
    struct Stopped {};
    Booked booked;
    try {
        Sql::inTransaction([&] {
            booked = Booked();
            bool stopped = false;
            Sql::dialect().insertMany(SerialIndex::records(),
                                      [&] { stopped = !insertRows(operatorNumber, progress, booked); });
            if (stopped)
                throw Stopped();
        });
    } catch (const Stopped &) {
        return std::nullopt;
    }
    return booked;
}

std::optional<Booked> importRecords(const QString &path, const QString &sheet, const QString &operatorNumber,
                                    const ConfirmSerials &confirmSerials)
{
    const std::optional<Workbook> workbook = Workbook::read(path, sheet);
    if (!workbook)
        return std::nullopt;
    if (confirmSerials) {
        const QList<Imei::WrongSerial> wrong = workbook->wrongSerials();
        if (!wrong.isEmpty() && !confirmSerials(wrong))
            return std::nullopt;
    }
    return workbook->store(operatorNumber);
}

} // namespace ImportStore
