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

class QPaintDevice;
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

// The height of each detail row on `device`, in millimetres: one line for a row whose texts
// fit their cells, more for one whose long 型号 or 配件 wraps onto further lines of its
// cell, in the normal font.
QList<double> rowHeights(const PackingList &list, QPaintDevice *device);

// How rows of `heights` millimetres fall onto pages whose printable area is `pageHeightMm`
// high. There is always at least one page, also for a list without rows, and at least
// one row on a page.
QList<Page> paginate(const QList<double> &heights, double pageHeightMm);
// The pages of `list` on `device`, with the device's own page layout.
QList<Page> pages(const PackingList &list, QPagedPaintDevice *device);

// A printed text that holds the text looked for, marked on its page (0-based).
struct Mark {
    int page = 0;
    QString text;
};

// Paints every page of `list` on `device` (a printer, the preview's printer or a PDF
// writer), with the device's own page layout. The device must not have a painter yet.
// Every printed text that holds `marked` (in any letter case) gets a highlighted
// background; these are returned.
QList<Mark> paint(const PackingList &list, QPagedPaintDevice *device, const QString &marked = QString());

// Writes the list as a PDF file with `layout`; the file appears only when complete.
bool writePdf(const PackingList &list, const QString &path, QString *error,
              const QPageLayout &layout = defaultPageLayout());

// The texts printed on each page, for finding a text in the preview.
QStringList pageTexts(const PackingList &list, const Page &page, bool firstPage);
// The first of `pages` (0-based) holding `text`, or -1.
int findPage(const PackingList &list, const QList<Page> &pages, const QString &text);

// The list as a workbook table: the title, the shipping date and waybill, the headings
// and one row per phone, with its customer, and the closing notice.
ExportTable workbookTable(const PackingList &list);
// Writes the list as a workbook laid out as the printed list: the title over all the
// columns, the table ruled, the notice below it.
bool writeWorkbook(const PackingList &list, const QString &path, QString *error);

// A saved packing list: a small JSON document of our own.
QByteArray toFileContents(const PackingList &list);
std::optional<PackingList> fromFileContents(const QByteArray &contents);
bool save(const PackingList &list, const QString &path, QString *error);
std::optional<PackingList> load(const QString &path, QString *error);

} // namespace PackingListReport
