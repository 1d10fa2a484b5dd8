#pragma once
// The packing list that goes into a parcel of returned phones: its texts, how its rows fall
// onto A4 pages, the one paint function that serves the preview, the printer and a PDF file,
// and its forms as a workbook and as a saved file that can be printed again later.
//
//     PackingList list{"Vesmar手机厂装箱单", "2024-06-01", "SF123", rows};
//     PackingListReport::writePdf(list, "/tmp/list.pdf", &error);

#include "formats/exporttable.h"

#include <QList>
#include <QPageLayout>
#include <QString>
#include <QStringList>
#include <optional>

class QPagedPaintDevice;

// One phone of the parcel, every value as it is printed.
struct PackingListRow {
    QString customer;    // 顾客名称: shown in the page header of the page it starts
    QString model;       // 型号
    QString colour;      // 颜色
    QString accessories; // 配件
    QString arrival;     // 客户发货日期, in the program's date format
    QString request;     // 客户要求
    QString opinion;     // 处理意见
    QString serial;      // 串码
    QString newSerial;   // 新串码
    QString technician;  // 维修工程师

    bool operator==(const PackingListRow &other) const;
};

struct PackingList {
    QString title;    // the shop name followed by 装箱单
    QString date;     // the shipping date, in the program's date format
    QString waybill;  // 快递单号
    QList<PackingListRow> rows;

    bool operator==(const PackingList &other) const;
};

namespace PackingListReport {

// A4 portrait with margins of 15 mm on every side.
QPageLayout defaultPageLayout();

// The rows of one page: [first, first + count).
struct Page {
    int first = 0;
    int count = 0;
};

// How the rows fall onto pages whose printable area is `pageHeightMm` high. There is always
// at least one page, also for a list without rows.
QList<Page> paginate(int rowCount, double pageHeightMm);

// Paints every page of `list` on `device` (a printer, the preview's printer or a PDF
// writer), with the device's own page layout. The device must not have a painter yet.
void paint(const PackingList &list, QPagedPaintDevice *device);

// Writes the list as a PDF file with `layout`; the file appears only when complete.
bool writePdf(const PackingList &list, const QString &path, QString *error,
              const QPageLayout &layout = defaultPageLayout());

// The texts printed on each page, for finding a text in the preview.
QStringList pageTexts(const PackingList &list, const Page &page, bool firstPage);
// The first page (0-based) holding `text`, or -1.
int findPage(const PackingList &list, double pageHeightMm, const QString &text);

// The list as a workbook table: the title, the shipping date and waybill, the headings
// and one row per phone, with its customer.
ExportTable workbookTable(const PackingList &list);

// A saved packing list: a small JSON document of our own.
QByteArray toFileContents(const PackingList &list);
std::optional<PackingList> fromFileContents(const QByteArray &contents);
bool save(const PackingList &list, const QString &path, QString *error);
std::optional<PackingList> load(const QString &path, QString *error);

} // namespace PackingListReport
