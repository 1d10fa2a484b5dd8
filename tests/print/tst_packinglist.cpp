// The packing list on paper: its pages, its PDF read back by pdftotext, its workbook read by
// xlrd, its saved file, and the preview window's commands and size.

#include "fixture.h"
#include "pdfwords.h"
#include "xlsrows.h"
#include "widgets/prompt.h"
#include "base/dateformat.h"
#include "formats/xlsnumberformat.h"
#include "print/packinglist.h"
#include "print/packinglistpreview.h"

#include <QAccessible>
#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPdfWriter>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QSet>
#include <QToolBar>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Where the bands of a page start, in millimetres from the top of the paper: 15 mm margin,
// the title band (9.0) on the first page only, the page header (12.7), 5.8 per row.
constexpr double margin = 15.0;
// Page 0 gives 15 + 9.0 = 24.0 and later pages 15.0. So rowTop(0, 0) = 36.7, and rowTop(1, 5) = 15
// + 12.7 + 29.0 = 56.7.
double headerTop(int page) { return margin + (page == 0 ? 9.0 : 0.0); }
double rowTop(int page, int lineOnPage) { return headerTop(page) + 12.7 + 5.8 * lineOnPage; }
// 297 mm is the height of A4 paper, so the notice band starts at 264.5 mm.
constexpr double footerTop = 297.0 - margin - 17.5;

// 序号 and the other cells: left and width from the left margin.
struct Cell {
    double left;
    double width;
};
// Cells follow one another: 0.3 + 9.5 = 9.8 starts 型号, and 102.4 + 28.6 = 131.0 starts the new
// serial.
constexpr Cell numberCell{0.3, 9.5};
constexpr Cell modelCell{9.8, 16.0};
constexpr Cell serialCell{102.4, 28.6};
constexpr Cell newSerialCell{131.0, 28.7};

// Model, serial and new serial carry the row's number (X7, SER7, NEW7), so each row's words can be
// found on their own in the PDF.
PackingListRow row(const QString &customer, int number)
{
    const QString n = QString::number(number);
    return {customer, QStringLiteral("X") + n, QStringLiteral("黑"), QStringLiteral("电池"), QStringLiteral("2024-03-01"),
            QStringLiteral("尽快"), QStringLiteral("保修"), QStringLiteral("SER") + n, QStringLiteral("NEW") + n,
            QStringLiteral("老王")};
}

// `count` rows, the first `firstCustomerRows` of 客户甲, the rest of 客户乙.
PackingList sample(int count, int firstCustomerRows)
{
    // The title, the date and the waybill come before the rows, which start empty.
    PackingList list{QStringLiteral("Vesmar手机厂装箱单"), QStringLiteral("2024-06-01"), QStringLiteral("SF1234567"), {}};
    for (int i = 0; i < count; ++i)
        list.rows << row(i < firstCustomerRows ? QStringLiteral("客户甲") : QStringLiteral("客户乙"), i + 1);
    return list;
}

// Only words equal to the whole text count, so SER4 does not find SER40.
QList<PdfWord> wordsOf(const QList<PdfWord> &words, int page, const QString &text)
{
    QList<PdfWord> found;
    for (const PdfWord &word : words) {
        if (word.page == page && word.text == text)
            found << word;
    }
    return found;
}

QString describe(const PdfWord &word)
{
    // Pages are shown counted from one for the failure message.
    return QStringLiteral("%1 on page %2 at %3,%4-%5,%6")
        .arg(word.text)
        .arg(word.page + 1)
        .arg(word.left, 0, 'f', 1)
        .arg(word.top, 0, 'f', 1)
        .arg(word.right, 0, 'f', 1)
        .arg(word.bottom, 0, 'f', 1);
}

// The text in the box given from the margins is `text`, and no word of it sticks out.
void expectAt(const QList<PdfWord> &words, int page, const QString &text, double left, double top, double width,
              double height)
{
    QStringList outside;
    // The box is given from the left margin, so the margin is added to left. Words that cross the
    // box's edge are collected in outside.
    const QString found = pdfTextInBox(words, page, margin + left, top, width, height, &outside);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral(", "))));
    QVERIFY2(found == text, qPrintable(QStringLiteral("page %1: \"%2\" instead of \"%3\"").arg(page + 1).arg(found, text)));
}

} // namespace

class TestPackingList : public QObject {
    Q_OBJECT
private slots:
    void init() { m_program = std::make_unique<ProgramFixture>(); }
    void cleanup()
    {
        // Cleanup removes the preview script even when a failed check returned early from the test
        // that installed it.
        PreviewScript::uninstall();
        m_program.reset();
    }

    void pages_data();
    void pages();
    void pdfLayout();
    void longTextWrapsInItsCell();
    void fifteenDigitSerialsStayOnOneLine();
    void findsTheFirstPageHoldingAText_data();
    void findsTheFirstPageHoldingAText();
    void savedFileRoundTrip();
    void savedFileRefusesOtherFiles();
    void previewCommands();
    void findMarksWhatItFound();
    void workbookLooksLikeThePrintedList();
    void previewShowsEveryCommand();

private:
    std::unique_ptr<ProgramFixture> m_program;
};

void TestPackingList::pages_data()
{
    QTest::addColumn<QList<double>>("heights");
    QTest::addColumn<QList<int>>("perPage");
    // A4 less two margins is 267 mm: 39 rows of one line under the title, 40 on later pages.
    QTest::newRow("empty") << QList<double>() << QList<int>{0};
    QTest::newRow("one") << QList<double>(1, 5.8) << QList<int>{1};
    // With 9.0 for the title, 12.7 for the header and 17.5 for the notice taken off, 267 mm leaves
    // 227.8 mm, where 39 rows (226.2 mm) fit. Without the title 236.8 mm remain, enough for 40
    // rows (232.0 mm).
    QTest::newRow("first page full") << QList<double>(39, 5.8) << QList<int>{39};
    QTest::newRow("one more") << QList<double>(40, 5.8) << QList<int>{39, 1};
    QTest::newRow("three pages") << QList<double>(120, 5.8) << QList<int>{39, 40, 40, 1};
    // 38 rows take 220.4 mm, and the 10.3 mm row would end at 230.7 mm, past 227.8, so it starts
    // the second page.
    QTest::newRow("a row of two lines moves on") << QList<double>(38, 5.8) + QList<double>{10.3} << QList<int>{38, 1};
    // A row taller than any page still gets one page to itself, and the next row starts a new
    // page.
    QTest::newRow("a row taller than a page") << QList<double>{300.0, 5.8} << QList<int>{1, 1};
}

void TestPackingList::pages()
{
    QFETCH(QList<double>, heights);
    QFETCH(QList<int>, perPage);
    const QList<PackingListReport::Page> pages = PackingListReport::paginate(heights, 267.0);
    QList<int> counts;
    int next = 0;
    // Each page must start where the previous one ended, so no row is skipped or printed twice.
    for (const PackingListReport::Page &page : pages) {
        QCOMPARE(page.first, next);
        next += page.count;
        counts << page.count;
    }
    QCOMPARE(counts, perPage);
}

void TestPackingList::pdfLayout()
{
    // 41 rows: the second page starts with row 40, the first of 客户乙.
    const PackingList list = sample(41, 39);
    const QString path = m_program->folder() + QStringLiteral("/装箱单.pdf");
    QString error;
    QVERIFY2(PackingListReport::writePdf(list, path, &error), qPrintable(error));
    const QList<PdfWord> words = pdfWords(path);
    QVERIFY(!words.isEmpty());

    expectAt(words, 0, list.title, 1.1, margin + 2.1, 177.8, 5.8);
    // Both pages repeat the shipping header and the table headings. The customer shown is that of
    // the page's first row: row 1 on page 1, row 40 on page 2.
    for (int page : {0, 1}) {
        const double top = headerTop(page);
        expectAt(words, page, QStringLiteral("客户名称："), 0.5, top + 1.1, 16.4, 4.8);
        expectAt(words, page, page == 0 ? QStringLiteral("客户甲") : QStringLiteral("客户乙"), 17.7, top + 0.8, 59.3, 4.8);
        expectAt(words, page, QStringLiteral("发货日期："), 78.3, top + 1.1, 16.4, 4.8);
        expectAt(words, page, QStringLiteral("2024-06-01"), 95.8, top + 1.1, 22.2, 4.8);
        expectAt(words, page, QStringLiteral("快递单号："), 119.6, top + 0.8, 16.4, 4.8);
        expectAt(words, page, QStringLiteral("SF1234567"), 137.1, top + 0.8, 42.1, 4.8);
        expectAt(words, page, QStringLiteral("序号"), numberCell.left, top + 6.9, numberCell.width, 5.8);
        expectAt(words, page, QStringLiteral("维修工程师"), 159.8, top + 6.9, 19.3, 5.8);
        // The notice, over several lines inside its box above the bottom margin.
        QString notice;
        for (const PdfWord &word : words) {
            // Every word below footerTop belongs to the notice and must lie inside the notice box.
            if (word.page == page && word.top > footerTop) {
                QVERIFY2(word.inside(margin + 2.1, footerTop + 3.2, 173.6, 12.2), qPrintable(describe(word)));
                notice += word.text;
            }
        }
        QVERIFY2(notice.startsWith(QStringLiteral("此单返厂业务已按照您要求处理完毕")), qPrintable(notice));
        QVERIFY2(notice.endsWith(QStringLiteral("请即时与我司联系。")), qPrintable(notice));
    }
    // The title is printed on the first page only.
    QVERIFY(wordsOf(words, 1, list.title).isEmpty());
    for (int line : {1, 2, 3, 39}) {
        expectAt(words, 0, QString::number(line), numberCell.left, rowTop(0, line - 1), numberCell.width, 5.8);
        expectAt(words, 0, QStringLiteral("SER%1").arg(line), serialCell.left, rowTop(0, line - 1), serialCell.width, 5.8);
    }
    // Row 40 opens the second page at 15 + 12.7 = 27.7 mm, and row 41 follows one line lower.
    expectAt(words, 1, QStringLiteral("40"), numberCell.left, rowTop(1, 0), numberCell.width, 5.8);
    expectAt(words, 1, QStringLiteral("NEW41"), newSerialCell.left, rowTop(1, 1), newSerialCell.width, 5.8);
    // 41 rows make two pages, so a third page has no headings.
    QVERIFY(wordsOf(words, 2, QStringLiteral("序号")).isEmpty());
}

// A long 型号 or 配件 wraps onto further lines of its cell at the normal font size; its row
// grows, and the rows below move down.
void TestPackingList::longTextWrapsInItsCell()
{
    PackingList list = sample(2, 2);
    // 36 characters do not fit in a 16 mm cell at the normal size, so the text must wrap.
    list.rows[0].model = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    list.rows[0].accessories = QStringLiteral("电池充电器数据线耳机说明书");
    // A 14-digit serial stays on one line even in the taller row.
    list.rows[0].serial = QStringLiteral("86012345678901");
    const QString path = m_program->folder() + QStringLiteral("/long.pdf");
    QString error;
    QVERIFY2(PackingListReport::writePdf(list, path, &error), qPrintable(error));
    // rowHeights measures text on a paint device; this writer is set to the layout writePdf uses,
    // so the heights are the printed ones.
    QPdfWriter writer(m_program->folder() + QStringLiteral("/measure.pdf"));
    writer.setPageLayout(PackingListReport::defaultPageLayout());
    const QList<double> heights = PackingListReport::rowHeights(list, &writer);
    // Only the row with long texts grows; the second stays one line.
    QCOMPARE(heights.at(1), 5.8);
    QVERIFY2(heights.at(0) > 8.0, qPrintable(QString::number(heights.at(0))));

    const QList<PdfWord> words = pdfWords(path);
    // The normal size: the 型号 of the second row, on one line.
    const QList<PdfWord> normal = wordsOf(words, 0, QStringLiteral("X2"));
    QCOMPARE(normal.size(), 1);
    // The one-line model of row 2 gives the normal text height. Wrapped words must be as tall,
    // within 0.1 mm, so shrinking the font does not count as wrapping.
    const double normalHeight = normal.first().bottom - normal.first().top;
    const Cell accessoriesCell{35.3, 14.8};
    for (const auto &[cell, text] : {std::pair{modelCell, list.rows[0].model}, std::pair{accessoriesCell, list.rows[0].accessories}}) {
        QString found;
        QSet<int> lines;
        for (const PdfWord &word : words) {
            if (word.inside(margin + cell.left, rowTop(0, 0), cell.width, heights.at(0))) {
                found += word.text;
                // Word tops are rounded to 0.1 mm; two different tops mean the text spans at least
                // two lines.
                lines.insert(qRound(word.top * 10));
                QVERIFY2(word.bottom - word.top >= normalHeight - 0.1, qPrintable(describe(word)));
            }
        }
        QCOMPARE(found, text);
        QVERIFY2(lines.size() >= 2, qPrintable(text));
    }
    expectAt(words, 0, QStringLiteral("86012345678901"), serialCell.left, rowTop(0, 0), serialCell.width, heights.at(0));
    // Row 2 starts at the bottom of the grown row 1, so its number has moved down by the extra
    // height.
    expectAt(words, 0, QStringLiteral("2"), numberCell.left, rowTop(0, 0) + heights.at(0), numberCell.width, 5.8);
}

// A phone's serial and an exchange's new serial, 15 digits each, keep the row at one line.
void TestPackingList::fifteenDigitSerialsStayOnOneLine()
{
    PackingList list = sample(1, 1);
    list.rows[0].serial = QStringLiteral("861234567890150");
    list.rows[0].newSerial = QStringLiteral("861234567890150");
    QPdfWriter writer(m_program->folder() + QStringLiteral("/measure.pdf"));
    writer.setPageLayout(PackingListReport::defaultPageLayout());
    QCOMPARE(PackingListReport::rowHeights(list, &writer).at(0), 5.8);
}

void TestPackingList::findsTheFirstPageHoldingAText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("page");
    QTest::newRow("title") << QStringLiteral("手机厂装箱单") << 0;
    // The search ignores case. With 90 rows, pages hold rows 1–39, 40–79 and 80–90, so SER45 is on
    // the second page.
    QTest::newRow("a serial on page 2") << QStringLiteral("ser45") << 1;
    // The first 79 rows belong to 客户甲, so 客户乙 first appears with row 80, on page 3.
    QTest::newRow("a customer starting page 3") << QStringLiteral("客户乙") << 2;
    // The waybill is in every page's header, so the first page is found; a text found nowhere
    // gives -1.
    QTest::newRow("on every page") << QStringLiteral("SF1234567") << 0;
    QTest::newRow("nowhere") << QStringLiteral("没有这个") << -1;
}

void TestPackingList::findsTheFirstPageHoldingAText()
{
    QFETCH(QString, text);
    QFETCH(int, page);
    const QList<PackingListReport::Page> pages = PackingListReport::paginate(QList<double>(90, 5.8), 267.0);
    QCOMPARE(PackingListReport::findPage(sample(90, 79), pages, text), page);
}

void TestPackingList::savedFileRoundTrip()
{
    PackingList list = sample(3, 2);
    // Curly and straight quotes, an apostrophe and a character outside the Basic Multilingual
    // Plane check that the saved file keeps every text exactly.
    list.title = QStringLiteral("“老李's\"店”𠀀装箱单");
    list.waybill = QStringLiteral("SF'1\"2");
    list.rows[1].newSerial = QStringLiteral("𠀀'\"");
    const QString path = m_program->folder() + QStringLiteral("/saved.zxd");
    QString error;
    QVERIFY2(PackingListReport::save(list, path, &error), qPrintable(error));
    const std::optional<PackingList> loaded = PackingListReport::load(path, &error);
    QVERIFY2(loaded, qPrintable(error));
    QVERIFY(*loaded == list);
}

void TestPackingList::savedFileRefusesOtherFiles()
{
    const QString path = m_program->folder() + QStringLiteral("/other.zxd");
    // Not JSON, another kind of file, and a row that is not an object: load() refuses each one and
    // gives a message.
    for (const QByteArray &contents : {QByteArray("not json"), QByteArray("{\"kind\":\"别的\",\"version\":1,\"rows\":[]}"),
                                       QByteArray("{\"kind\":\"装箱单\",\"version\":1,\"rows\":[1]}")}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        QString error;
        QVERIFY(!PackingListReport::load(path, &error));
        QVERIFY(!error.isEmpty());
    }
}

void TestPackingList::previewCommands()
{
    // 45 rows make two pages: 39 on the first, 6 on the second.
    PackingList list = sample(45, 45);
    list.waybill = QStringLiteral("SF'ő€\"");
    const QString folder = m_program->folder();
    PackingList reopened = sample(2, 2);
    reopened.waybill = QStringLiteral("REPRINT");
    QString error;
    QVERIFY(PackingListReport::save(reopened, folder + QStringLiteral("/old.zxd"), &error));

    PreviewScript::install();
    int pages = 0;
    int foundOn = 0;
    PackingList afterOpen;
    // PreviewScript calls this step with the open preview, so the commands run as if chosen by a
    // user before preview() returns.
    PreviewScript::setStep([&](PackingListPreview &preview) {
        pages = preview.view()->pageCount();
        Prompt::Script::answerInput(QStringLiteral("X42"));
        preview.find();
        // QPrintPreviewWidget numbers pages from 1, so row 42, which is on the second page, gives
        // 2.
        foundOn = preview.view()->currentPage();
        Prompt::Script::answerFile(Prompt::FileChoice{folder + QStringLiteral("/list"), 0});
        preview.savePdf();
        Prompt::Script::answerFile(Prompt::FileChoice{folder + QStringLiteral("/list.xls"), 0});
        preview.saveWorkbook();
        Prompt::Script::answerFile(Prompt::FileChoice{folder + QStringLiteral("/list"), 0});
        preview.saveFile();
        Prompt::Script::answerFile(Prompt::FileChoice{folder + QStringLiteral("/old.zxd"), 0});
        preview.openFile();
        // Opening a saved file replaces the list in the preview with the loaded one.
        afterOpen = preview.packingList();
    });
    PackingListPreview::preview(nullptr, list);

    QCOMPARE(PreviewScript::shown().size(), 1);
    // The preview records the list it was opened with; the later openFile does not change that
    // record.
    QVERIFY(PreviewScript::shown().at(0) == list);
    QCOMPARE(pages, 2);
    QCOMPARE(foundOn, 2);
    QCOMPARE(Prompt::Script::messages(), (QStringList{QStringLiteral("保存成功！"), QStringLiteral("保存成功！"),
                                                      QStringLiteral("保存成功！")}));
    QVERIFY(afterOpen == reopened);

    // The PDF and the saved file got their extensions; each is read by a reader of its own.
    const QList<PdfWord> words = pdfWords(folder + QStringLiteral("/list.pdf"));
    expectAt(words, 0, list.waybill, 137.1, headerTop(0) + 0.8, 42.1, 4.8);
    // Row 45 is the sixth line of the second page, rowTop(1, 5).
    expectAt(words, 1, QStringLiteral("45"), numberCell.left, rowTop(1, 5), numberCell.width, 5.8);
    const std::optional<PackingList> saved = PackingListReport::load(folder + QStringLiteral("/list.zxd"), &error);
    QVERIFY2(saved && *saved == list, qPrintable(error));

    const QJsonArray rows = xlsRows(folder + QStringLiteral("/list.xls"));
    // The title, the shipping line and the headings come above the 45 phones, and two rows follow
    // them. The last phone is therefore row 3 + 45 − 1 = 47.
    QCOMPARE(rows.size(), 3 + 45 + 2);
    QCOMPARE(rows.at(0).toArray().at(0).toString(), list.title);
    QCOMPARE(rows.at(1).toArray().at(7).toString(), list.waybill);
    QCOMPARE(rows.at(2).toArray().at(0).toString(), QStringLiteral("序号"));
    const QJsonArray last = rows.at(47).toArray();
    // 序号 is written as a number, the other cells as text.
    QCOMPARE(last.at(0).toDouble(), 45.0);
    QCOMPARE(last.at(1).toString(), QStringLiteral("X45"));
    QCOMPARE(last.at(7).toString(), QStringLiteral("SER45"));
    QCOMPARE(last.at(10).toString(), QStringLiteral("客户甲"));
}

// 查找 goes to the first page holding the text and marks every printed text that holds
// it; a text not found leaves nothing marked. Printing and saving mark nothing.
void TestPackingList::findMarksWhatItFound()
{
    PreviewScript::install();
    QList<PackingListReport::Mark> marks;
    QList<PackingListReport::Mark> afterMiss;
    int page = 0;
    PreviewScript::setStep([&](PackingListPreview &preview) {
        Prompt::Script::answerInput(QStringLiteral("ser4"));
        preview.find();
        marks = preview.marks();
        page = preview.view()->currentPage();
        Prompt::Script::answerInput(QStringLiteral("没有这个"));
        preview.find();
        afterMiss = preview.marks();
    });
    PackingListPreview::preview(nullptr, sample(45, 45));
    // The first match, SER4, is on the first page; here the page number is 1.
    QCOMPARE(page, 1);
    QStringList marked;
    for (const PackingListReport::Mark &mark : std::as_const(marks))
        marked << QStringLiteral("%1:%2").arg(mark.page).arg(mark.text);
    // SER4 on the first page, SER40 to SER45 on the second.
    QStringList expected{QStringLiteral("0:SER4")};
    for (int n = 40; n <= 45; ++n)
        expected << QStringLiteral("1:SER%1").arg(n);
    QCOMPARE(marked, expected);
    QVERIFY(afterMiss.isEmpty());

    QPdfWriter writer(m_program->folder() + QStringLiteral("/plain.pdf"));
    // paint() returns the marks it drew; painting for a PDF marks nothing.
    QVERIFY(PackingListReport::paint(sample(45, 45), &writer).isEmpty());
}

// The workbook is laid out as the printed list: the title merged over the columns (the
// first column stays as narrow as 序号 needs), the shipping line, the table ruled, the
// 来货日期 as date cells, and the closing notice below, wrapped over several lines.
void TestPackingList::workbookLooksLikeThePrintedList()
{
    PackingList list = sample(3, 3);
    list.title = QStringLiteral("一个名字很长的维修服务中心手机厂装箱单");
    // The dates go in as program-formatted texts, and the workbook must turn them into date cells.
    list.date = DateFormat::text(QDate(2024, 6, 1));
    list.rows[1].arrival = DateFormat::text(QDate(2024, 3, 1));
    const QString path = m_program->folder() + QStringLiteral("/list.xls");
    QString error;
    QVERIFY2(PackingListReport::writeWorkbook(list, path, &error), qPrintable(error));
    QProcess reader;
    // The helper reads the workbook and prints its sheets as JSON. The test allows it 60 seconds
    // to finish.
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {qEnvironmentVariable("BRENVIK_SOURCE_DIR") + QStringLiteral("/tests/formats/exportreader.py"),
                  QStringLiteral("xls"), path});
    QVERIFY(reader.waitForFinished(60000));
    QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
    const QJsonObject sheet =
        QJsonDocument::fromJson(reader.readAllStandardOutput()).object()[QLatin1String("sheets")][0].toObject();
    const QJsonArray rows = sheet[QLatin1String("rows")].toArray();
    // Three rows above the phones and two below: the notice is the last, at row 7.
    QCOMPARE(rows.size(), 3 + 3 + 2);
    const int noticeRow = 7;
    QCOMPARE(rows[0][0].toString(), list.title);
    QCOMPARE(rows[2][0].toString(), QStringLiteral("序号"));
    QCOMPARE(rows[2][10].toString(), QStringLiteral("客户名称"));
    QVERIFY2(rows[noticeRow][0].toString().startsWith(QStringLiteral("此单返厂业务")), qPrintable(rows[noticeRow][0].toString()));

    // The helper gives a date cell as its serial number together with its number format. The
    // format must match the program's date pattern.
    const QJsonObject dateCell{{QStringLiteral("date"), XlsNumberFormat::serial(QDate(2024, 3, 1))},
                               {QStringLiteral("format"), XlsNumberFormat::dateCode(DateFormat::pattern())}};
    QCOMPARE(rows[4][4].toObject(), dateCell);
    QCOMPARE(rows[1][2].toObject()[QLatin1String("date")].toDouble(), XlsNumberFormat::serial(QDate(2024, 6, 1)));

    const QJsonArray merged = sheet[QLatin1String("merged")].toArray();
    // Ranges are given as first row, last row, first column, last column: the title spans row 0
    // over columns 0 to 10.
    QVERIFY2(merged.contains(QJsonArray({0, 0, 0, 10})), QJsonDocument(merged).toJson().constData());
    QVERIFY(merged.contains(QJsonArray({noticeRow, noticeRow, 0, 10})));
    // The merged title must not widen column 0, which only holds 序号.
    QVERIFY2(sheet[QLatin1String("column_widths")][0].toDouble() <= 8,
             qPrintable(QString::number(sheet[QLatin1String("column_widths")][0].toDouble())));
    // The notice row is made at least 2 × 255 high so its wrapped lines show.
    QVERIFY(sheet[QLatin1String("row_heights")][QString::number(noticeRow)].toInt() >= 2 * 255);

    // Every cell of the headings and the phones ruled, and nothing else.
    QSet<QPair<int, int>> boxed;
    for (const QJsonValue cell : sheet[QLatin1String("boxed")].toArray())
        boxed.insert({cell[0].toInt(), cell[1].toInt()});
    QSet<QPair<int, int>> table;
    // Rows 2 to 5 are the headings and the three phones over all eleven columns: 44 ruled cells,
    // and no others.
    for (int r = 2; r <= 5; ++r) {
        for (int c = 0; c <= 10; ++c)
            table.insert({r, c});
    }
    QCOMPARE(boxed, table);
}

// At 1366×768 the preview is wide enough for every command of its tool bar; the button
// that would show hidden commands is named for screen readers.
void TestPackingList::previewShowsEveryCommand()
{
    PackingListPreview preview(sample(2, 2));
    // sizeFor picks the preview's size for the given area; its width must fit the screen's 1366.
    const QSize size = preview.sizeFor(QSize(1366, 728));
    QVERIFY(size.width() <= 1366);
    preview.resize(size);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    auto *bar = preview.findChild<QToolBar *>(QStringLiteral("PreviewToolBar"));
    QVERIFY(bar);
    QStringList hidden;
    for (QAction *action : bar->actions()) {
        QWidget *button = bar->widgetForAction(action);
        // An action counts as hidden when it is not a separator and has no visible button, for
        // example one moved behind the tool bar's extension button.
        if (!action->isSeparator() && !(button && button->isVisible()))
            hidden << action->text();
    }
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QStringLiteral(", "))));
    // qt_toolbar_ext_button is the name Qt gives a tool bar's extension button. Its accessible
    // name is checked even when the button is not shown.
    auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"));
    QVERIFY(more);
    QCOMPARE(QAccessible::queryAccessibleInterface(more)->text(QAccessible::Name), QStringLiteral("更多命令"));
}

QTEST_MAIN(TestPackingList)
#include "tst_packinglist.moc"
