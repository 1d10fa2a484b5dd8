// Prints what the worksheet reader makes of a workbook, as one line of JSON, for the
// comparison with an independent reader (xlrd_compare.py):
//   {"ok": true, "headings": [...], "rows": [[cell, ...], ...]}  or  {"ok": false, "error": "..."}
// A cell is null (empty) or {"t": "text"|"date"|"datetime"|"time", "v": "..."}.

#include "formats/xlsreader.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <QTime>

#include <cstdio>

namespace {

QJsonValue cellJson(const QVariant &cell)
{
    switch (cell.metaType().id()) {
    case QMetaType::UnknownType:
        return QJsonValue::Null;
    case QMetaType::QDate:
        return QJsonObject{{"t", "date"}, {"v", cell.toDate().toString(Qt::ISODate)}};
    case QMetaType::QDateTime:
        return QJsonObject{{"t", "datetime"}, {"v", cell.toDateTime().toString(Qt::ISODate)}};
    case QMetaType::QTime:
        return QJsonObject{{"t", "time"}, {"v", cell.toTime().toString(Qt::ISODate)}};
    default:
        return QJsonObject{{"t", "text"}, {"v", cell.toString()}};
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: xlsdump <workbook.xls> [sheet]\n");
        return 2;
    }
    XlsReader reader;
    QString error;
    QJsonObject result;
    if (!reader.open(arguments.at(1), arguments.value(2, QStringLiteral("sheet1")), &error)) {
        result = {{"ok", false}, {"error", error}};
    } else {
        QJsonArray rows;
        for (int row = 0; row < reader.rowCount(); ++row) {
            QJsonArray cells;
            for (const QVariant &cell : reader.row(row))
                cells.append(cellJson(cell));
            rows.append(cells);
        }
        result = {{"ok", true}, {"headings", QJsonArray::fromStringList(reader.headings())}, {"rows", rows}};
    }
    QTextStream(stdout) << QJsonDocument(result).toJson(QJsonDocument::Compact) << '\n';
    return 0;
}
