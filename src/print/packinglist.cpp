/*
 * Prints a packing list on paged devices: a title, a customer, date and waybill line, a boxed
 * table of rows, and a notice at the foot. The same list also becomes a workbook table and a saved
 * JSON file. rowHeights measures each row with Millimetres::wrappedLines on the target device,
 * paginate cuts the rows into pages by those heights, and paint draws each page through
 * PagePainter, which highlights every text containing a searched string and records its page.
 * pageTexts repeats the texts paintPage draws, so findPage can locate a page without painting when
 * both are given the same pages.
 */
#include "packinglist.h"

#include "millimetres.h"

#include "base/dateformat.h"
#include "formats/xlswriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <cmath>

bool PackingListRow::operator==(const PackingListRow &other) const
{
    return customer == other.customer && model == other.model && colour == other.colour
           && accessories == other.accessories && arrival == other.arrival && request == other.request
           && opinion == other.opinion && serial == other.serial && newSerial == other.newSerial
           && technician == other.technician;
}

bool PackingList::operator==(const PackingList &other) const
{
    return title == other.title && date == other.date && waybill == other.waybill && rows == other.rows;
}

namespace PackingListReport {
namespace {

using Millimetres::Fit;
using Millimetres::Frame;

// Band heights, in millimetres.
constexpr double titleBand = 9.0;
// headerBand holds the customer line and the heading row: headingTop 6.9 plus detailBand 5.8 is
// 12.7. footerBand is kept free at the foot of every page.
constexpr double headerBand = 12.7;
constexpr double detailBand = 5.8;
constexpr double footerBand = 17.5;
constexpr double marginMm = 15.0;

// A text of a band: left, top, width, height from the band's top left corner.
struct Place {
    double left;
    double top;
    double width;
    double height;
};

// Places are offsets inside a band, in millimetres from the printable area's left edge and the
// band's top.
constexpr Place titlePlace{1.1, 2.1, 177.8, 5.8};
constexpr Place customerLabel{0.5, 1.1, 16.4, 4.8};
constexpr Place customerValue{17.7, 0.8, 59.3, 4.8};
constexpr Place dateLabel{78.3, 1.1, 16.4, 4.8};
constexpr Place dateValue{95.8, 1.1, 22.2, 4.8};
constexpr Place waybillLabel{119.6, 0.8, 16.4, 4.8};
constexpr Place waybillValue{137.1, 0.8, 42.1, 4.8};
constexpr double headingTop = 6.9;
// The rule is a black bar 0.5 mm tall, filled rather than stroked.
constexpr Place footerRule{1.3, 1.9, 175.7, 0.5};
constexpr Place noticePlace{2.1, 3.2, 173.6, 12.2};

struct Column {
    const char *heading;
    double left;
    double width;
};

// The two serial columns hold a 15-digit serial on one line.
const Column columns[] = {
    {"序号", 0.3, 9.5},       {"型号", 9.8, 16.0},      {"颜色", 25.8, 9.5},
    {"配件", 35.3, 14.8},     {"来货日期", 50.1, 20.6}, {"来货要求", 70.7, 15.5},
    {"处理意见", 86.2, 16.2}, {"来货串号", 102.4, 28.6}, {"新串号", 131.0, 28.7},
    {"维修工程师", 159.7, 19.3},
};

// The workbook's row of headings (the title row is 0), and the column of 来货日期.
constexpr int headingSheetRow = 2;
// dateColumn is the index of 来货日期 in both columns and cells; only that workbook cell is turned
// into a date.
constexpr int dateColumn = 4;

const QString notice = QStringLiteral(
    "    此单返厂业务已按照您要求处理完毕（原返业务除外），且经过严格检验，符合业务要求标准，"
    "请与物流当面开箱核对，如实物与装箱单不符或破损请即时与我司联系。");

QStringList headings()
{
    QStringList texts;
    for (const Column &column : columns)
        texts << QString::fromUtf8(column.heading);
    return texts;
}

// The cells of a detail row, under the headings in order.
QStringList cells(const PackingListRow &row, int lineNumber)
{
    // The line number comes first and the customer has no column; paintPage prints the customer in
    // the header line instead.
    return {QString::number(lineNumber), row.model,  row.colour,    row.accessories, row.arrival,
            row.request,                 row.opinion, row.serial,   row.newSerial,   row.technician};
}

// The families are tried in order, the fallback after the first.
QFont face(const QString &family, const QString &fallback, double points)
{
    QFont font;
    font.setFamilies({family, fallback});
    font.setPointSizeF(points);
    return font;
}

// 楷体_GB2312 at 15 points for the title, 宋体 at 12 points for the notice and at 13 pixels
// (at 96 dots per inch) for everything else.
QFont titleFont()
{
    QFont font = face(QStringLiteral("AR PL UKai CN"), QStringLiteral("楷体_GB2312"), 15.0);
    font.setBold(true);
    return font;
}
QFont noticeFont() { return face(QStringLiteral("AR PL UMing CN"), QStringLiteral("宋体"), 12.0); }
// 13 pixels at 96 dots per inch are 13 × 72 / 96 = 9.75 points.
QFont textFont() { return face(QStringLiteral("AR PL UMing CN"), QStringLiteral("宋体"), 13.0 * 72.0 / 96.0); }

// Most lines a detail cell wraps onto; a longer text is clipped below them.
constexpr int mostLines = 6;

// Marked texts get this background.
const QColor markColour(255, 255, 0);

class PagePainter {
public:
    // marks is appended to for as long as the painter is used and must outlive it; page is the
    // index stored in each mark.
    PagePainter(QPainter &painter, const QString &marked, int page, QList<Mark> *marks)
        : m_painter(painter), m_device(painter.device()), m_marked(marked), m_page(page), m_marks(marks)
    {
    }

    void text(double bandTop, const Place &place, const QString &text, const QFont &font,
              Qt::Alignment alignment, Frame frame = Frame::None, Fit fit = Fit::OneLine)
    {
        const QRectF area = box(bandTop, place);
        // An empty searched string marks nothing. The background goes down before drawText so the
        // text stays on top, and each matching text adds one mark, so a text drawn twice is
        // recorded twice.
        if (!m_marked.isEmpty() && text.contains(m_marked, Qt::CaseInsensitive)) {
            m_painter.fillRect(area, markColour);
            m_marks->append({m_page, text});
        }
        Millimetres::drawText(m_painter, area, text, font, alignment, frame, fit);
    }

    // Draws one boxed, wrapped cell per text at the column of the same index, so texts must not
    // outnumber columns. The heading row and the line-number column are always centred.
    void row(double top, double height, const QStringList &texts, Qt::Alignment alignment, bool headingRow)
    {
        const QFont font = textFont();
        for (int i = 0; i < texts.size(); ++i) {
            const Qt::Alignment cellAlignment = headingRow || i == 0 ? Qt::AlignCenter : alignment;
            text(top, {columns[i].left, 0, columns[i].width, height}, texts.at(i), font, cellAlignment, Frame::Box,
                 Fit::Wrap);
        }
    }

    void fill(double bandTop, const Place &place) { m_painter.fillRect(box(bandTop, place), Qt::black); }

private:
    // Adds the band's top to the place's top before converting to pixels.
    QRectF box(double bandTop, const Place &place) const
    {
        return Millimetres::rect(m_device, place.left, bandTop + place.top, place.width, place.height);
    }

    QPainter &m_painter;
    QPaintDevice *m_device;
    QString m_marked;
    int m_page;
    QList<Mark> *m_marks;
};

void paintPage(PagePainter &draw, const PackingList &list, const Page &page, bool firstPage,
               const QList<double> &heights, double pageHeight)
{
    const QFont font = textFont();
    const Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
    // top runs down the page in millimetres, band by band; only the first page carries the title
    // band above the header.
    double top = 0;
    if (firstPage) {
        draw.text(top, titlePlace, list.title, titleFont(), Qt::AlignCenter);
        top += titleBand;
    }
    // The customer of the page's first row.
    const QString customer = page.count > 0 ? list.rows.at(page.first).customer : QString();
    draw.text(top, customerLabel, QStringLiteral("客户名称："), font, left);
    draw.text(top, customerValue, customer, font, left);
    draw.text(top, dateLabel, QStringLiteral("发货日期："), font, left);
    draw.text(top, dateValue, list.date, font, left);
    draw.text(top, waybillLabel, QStringLiteral("快递单号："), font, left);
    draw.text(top, waybillValue, list.waybill, font, left);
    draw.row(top + headingTop, detailBand, headings(), Qt::AlignCenter, true);
    top += headerBand;
    for (int i = page.first; i < page.first + page.count; ++i) {
        draw.row(top, heights.at(i), cells(list.rows.at(i), i + 1), left, false);
        top += heights.at(i);
    }
    // The footer sits at the bottom of the printable area however many rows the page has; paginate
    // leaves room for it.
    const double footerTop = pageHeight - footerBand;
    draw.fill(footerTop, footerRule);
    draw.text(footerTop, noticePlace, notice, noticeFont(), Qt::AlignLeft | Qt::AlignTop, Frame::None, Fit::Wrap);
}

double printableHeight(const QPageLayout &layout)
{
    // The height inside the margins: an A4 page with 15 mm margins gives 297 − 30 = 267 mm.
    return layout.paintRect(QPageLayout::Millimeter).height();
}

const QString fileKind = QStringLiteral("装箱单");
constexpr int fileVersion = 1;

// The keys of a saved row, in the order of PackingListRow.
const char *const rowKeys[] = {"顾客名称", "型号", "颜色", "配件", "客户发货日期",
                               "客户要求", "处理意见", "串码", "新串码", "维修工程师"};

QList<QString *> rowFields(PackingListRow &row)
{
    return {&row.customer, &row.model,  &row.colour,    &row.accessories, &row.arrival,
            &row.request,  &row.opinion, &row.serial,   &row.newSerial,   &row.technician};
}

} // namespace

QPageLayout defaultPageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(marginMm, marginMm, marginMm, marginMm), QPageLayout::Millimeter);
}

QList<double> rowHeights(const PackingList &list, QPaintDevice *device)
{
    const QFont font = textFont();
    // Every wrapped line beyond the first adds one line spacing of the text font to the row.
    const double extraLine = Millimetres::lineSpacing(device, font);
    QList<double> heights;
    heights.reserve(list.rows.size());
    for (int i = 0; i < list.rows.size(); ++i) {
        const QStringList texts = cells(list.rows.at(i), i + 1);
        int lines = 1;
        for (int column = 0; column < texts.size(); ++column)
            lines = std::max(lines, Millimetres::wrappedLines(device, texts.at(column), font, columns[column].width));
        // The tallest cell decides the height: a cell on 3 lines gives 5.8 + 2 × spacing. Beyond
        // mostLines the height stops growing and drawText clips the rest.
        heights << detailBand + (std::min(lines, mostLines) - 1) * extraLine;
    }
    return heights;
}

QList<Page> paginate(const QList<double> &heights, double pageHeightMm)
{
    QList<Page> pages;
    int next = 0;
    do {
        // With 267 mm printable, the first page has 267 − 12.7 − 17.5 − 9 = 227.8 mm for rows (39
        // plain rows of 5.8), and later pages have 236.8 mm (40 rows).
        double free = pageHeightMm - headerBand - footerBand - (pages.isEmpty() ? titleBand : 0.0);
        Page page{next, 0};
        // A page always takes at least one row, even one taller than its free space, so the loop
        // always advances. The small tolerance keeps a sum that lands exactly on the limit from
        // being rejected through rounding. An empty list still gives one page with no rows.
        while (next < heights.size() && (page.count == 0 || heights.at(next) <= free + 1e-9)) {
            free -= heights.at(next++);
            ++page.count;
        }
        pages.append(page);
    } while (next < heights.size());
    return pages;
}

QList<Page> pages(const PackingList &list, QPagedPaintDevice *device)
{
    // Uses the same heights and printable height as paint, so page numbers match what is printed.
    return paginate(rowHeights(list, device), printableHeight(device->pageLayout()));
}

QList<Mark> paint(const PackingList &list, QPagedPaintDevice *device, const QString &marked)
{
    const double height = printableHeight(device->pageLayout());
    const QList<double> heights = rowHeights(list, device);
    const QList<Page> laidOut = paginate(heights, height);
    QList<Mark> marks;
    // Painting on the device starts here; newPage is called before every page after the first.
    QPainter painter(device);
    for (int i = 0; i < laidOut.size(); ++i) {
        if (i > 0)
            device->newPage();
        PagePainter draw(painter, marked, i, &marks);
        paintPage(draw, list, laidOut.at(i), i == 0, heights, height);
    }
    return marks;
}

bool writePdf(const PackingList &list, const QString &path, QString *error, const QPageLayout &layout)
{
    // QSaveFile replaces the file at path only on commit, so a failure leaves any earlier file
    // untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        *error = file.errorString();
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setPageLayout(layout);
        writer.setTitle(list.title);
        writer.setCreator(QStringLiteral("Brenvik"));
        paint(list, &writer);
    }
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

QStringList pageTexts(const PackingList &list, const Page &page, bool firstPage)
{
    // Gives the same texts, in the same order and under the same conditions, as paintPage draws
    // for this page.
    QStringList texts;
    if (firstPage)
        texts << list.title;
    texts << QStringLiteral("客户名称：") << (page.count > 0 ? list.rows.at(page.first).customer : QString())
          << QStringLiteral("发货日期：") << list.date << QStringLiteral("快递单号：") << list.waybill
          << headings();
    for (int i = page.first; i < page.first + page.count; ++i)
        texts << cells(list.rows.at(i), i + 1);
    texts << notice;
    return texts;
}

int findPage(const PackingList &list, const QList<Page> &pages, const QString &text)
{
    // An empty search matches nothing. Otherwise the result is the first page with a text
    // containing the search, ignoring case as PagePainter does.
    if (text.isEmpty())
        return -1;
    for (int i = 0; i < pages.size(); ++i) {
        for (const QString &printed : pageTexts(list, pages.at(i), i == 0)) {
            if (printed.contains(text, Qt::CaseInsensitive))
                return i;
        }
    }
    return -1;
}

namespace {

// A date printed in the program's format as a date cell; any other text as it is.
QVariant dateCell(const QString &shown)
{
    // Parsed with the current locale against DateFormat::pattern(); a text that does not parse
    // stays a text.
    const QDate date = QLocale().toDate(shown, DateFormat::pattern());
    return date.isValid() ? QVariant(date) : QVariant(shown);
}

// The workbook's headings: the printed ones and the customer's.
QVariantList workbookHeadings()
{
    QVariantList row;
    for (const QString &heading : headings())
        row << heading;
    // The customer becomes an extra last column, as the eleventh heading.
    return row << QStringLiteral("客户名称");
}

QVariantList workbookRow(const PackingListRow &phone, int lineNumber)
{
    const QStringList texts = cells(phone, lineNumber);
    // The line number goes in as a double and the other cells as texts, with the date column
    // passed through dateCell.
    QVariantList row{double(lineNumber)};
    for (int column = 1; column < texts.size(); ++column)
        row << (column == dateColumn ? dateCell(texts.at(column)) : QVariant(texts.at(column)));
    return row << phone.customer;
}

} // namespace

ExportTable workbookTable(const PackingList &list)
{
    ExportTable table;
    // In the sheet the title is row 0 and table.rows[k] is row k + 1: the shipping line is row 1,
    // the headings row 2, the phones from row 3 on, then an empty row and the notice.
    table.titles = QStringList{list.title};
    // The date sits in column 2 and the waybill in column 7, the first columns of the ranges
    // writeWorkbook merges on row 1.
    table.rows << QVariantList{QStringLiteral("发货日期："), QString(), dateCell(list.date), QString(), QString(),
                               QStringLiteral("快递单号："), QString(), list.waybill};
    table.rows << workbookHeadings();
    for (int i = 0; i < list.rows.size(); ++i)
        table.rows << workbookRow(list.rows.at(i), i + 1);
    table.rows << QVariantList() << QVariantList{notice.trimmed()};
    return table;
}

bool writeWorkbook(const PackingList &list, const QString &path, QString *error)
{
    const ExportTable table = workbookTable(list);
    // The columns are as wide as the headings and the phones' texts need; the title, the
    // shipping line and the notice stand over several columns and widen none.
    ExportTable body;
    // mid(1, n + 1) takes the heading row and the n phone rows, so the column widths come from
    // them alone.
    body.rows = table.rows.mid(headingSheetRow - 1, list.rows.size() + 1);
    XlsWriter::Form form;
    form.columnWidths = body.columnWidths();
    const int lastColumn = int(form.columnWidths.size()) - 1;
    const int noticeRow = int(table.rows.size());
    // noticeRow equals rows.size() because each sheet row is one past its table row. The title,
    // the four parts of the shipping line and the notice are merged across columns.
    form.merged = {{0, 0, 0, lastColumn},          {1, 1, 0, 1}, {1, 1, 2, 4}, {1, 1, 5, 6},
                   {1, 1, 7, lastColumn},          {noticeRow, noticeRow, 0, lastColumn}};
    // The box covers the heading row and every phone row across all columns.
    form.boxed = {{headingSheetRow, headingSheetRow + int(list.rows.size()), 0, lastColumn}};
    int sheetWidth = 0;
    for (const int width : std::as_const(form.columnWidths))
        sheetWidth += width + 2;
    form.wrappedRow = noticeRow;
    // Divides the notice's display width by the sheet's width, adds a fifth and rounds up, with a
    // minimum of 2: for example, 1.2 × 200 / 150 = 1.6 gives 2.
    form.wrappedLines = std::max(2, int(std::ceil(1.2 * ExportCell::displayWidth(notice) / sheetWidth)));
    return writeExportFile(
        table, [&form](QFileDevice *file) { return XlsWriter::writer(file, form); }, path, error);
}

QByteArray toFileContents(const PackingList &list)
{
    QJsonArray rows;
    // row is a copy because rowFields hands out pointers for writing.
    for (PackingListRow row : list.rows) {
        QJsonObject saved;
        const QList<QString *> fields = rowFields(row);
        for (int i = 0; i < fields.size(); ++i)
            saved.insert(QString::fromUtf8(rowKeys[i]), *fields.at(i));
        rows.append(saved);
    }
    const QJsonObject document{{QStringLiteral("kind"), fileKind},
                               {QStringLiteral("version"), fileVersion},
                               {QStringLiteral("title"), list.title},
                               {QStringLiteral("date"), list.date},
                               {QStringLiteral("waybill"), list.waybill},
                               {QStringLiteral("rows"), rows}};
    return QJsonDocument(document).toJson();
}

std::optional<PackingList> fromFileContents(const QByteArray &contents)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(contents, &parseError);
    const QJsonObject saved = document.object();
    // A parse error, another kind, a version other than 1, or rows that are not an array rejects
    // the whole file.
    if (parseError.error != QJsonParseError::NoError || saved.value(QStringLiteral("kind")).toString() != fileKind
        || saved.value(QStringLiteral("version")).toInt() != fileVersion
        || !saved.value(QStringLiteral("rows")).isArray())
        return std::nullopt;
    PackingList list;
    list.title = saved.value(QStringLiteral("title")).toString();
    list.date = saved.value(QStringLiteral("date")).toString();
    list.waybill = saved.value(QStringLiteral("waybill")).toString();
    for (const QJsonValue &value : saved.value(QStringLiteral("rows")).toArray()) {
        // One non-object row rejects the whole file; a field missing from a row becomes an empty
        // text.
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject savedRow = value.toObject();
        PackingListRow row;
        const QList<QString *> fields = rowFields(row);
        for (int i = 0; i < fields.size(); ++i)
            *fields.at(i) = savedRow.value(QString::fromUtf8(rowKeys[i])).toString();
        list.rows << row;
    }
    return list;
}

bool save(const PackingList &list, const QString &path, QString *error)
{
    QSaveFile file(path);
    // If any step fails (open, write or commit), the earlier file stays in place and the save
    // file's error is reported.
    if (!file.open(QIODevice::WriteOnly) || file.write(toFileContents(list)) < 0 || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

std::optional<PackingList> load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    std::optional<PackingList> list = fromFileContents(file.readAll());
    // Contents that fail to parse get this message rather than a file error.
    if (!list)
        *error = QStringLiteral("“%1”不是保存的装箱单文件").arg(path);
    return list;
}

} // namespace PackingListReport
