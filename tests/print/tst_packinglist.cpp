// The packing list on paper: its pages, its PDF read back by pdftotext, its workbook read by
// xlrd, its saved file, and the preview window's commands.

#include "fixture.h"
#include "pdfwords.h"
#include "xlsrows.h"
#include "widgets/prompt.h"
#include "print/packinglist.h"
#include "print/packinglistpreview.h"

#include <QFile>
#include <QJsonArray>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Where the bands of a page start, in millimetres from the top of the paper: 15 mm margin,
// the title band (9.0) on the first page only, the page header (12.7), 5.8 per row.
constexpr double margin = 15.0;
double headerTop(int page) { return margin + (page == 0 ? 9.0 : 0.0); }
double rowTop(int page, int lineOnPage) { return headerTop(page) + 12.7 + 5.8 * lineOnPage; }
constexpr double footerTop = 297.0 - margin - 17.5;

// 序号 and the other cells: left and width from the left margin.
struct Cell {
    double left;
    double width;
};
constexpr Cell numberCell{0.3, 9.5};
constexpr Cell modelCell{9.8, 18.0};
constexpr Cell serialCell{106.1, 27.0};
constexpr Cell newSerialCell{133.1, 26.7};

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
    PackingList list{QStringLiteral("Vesmar手机厂装箱单"), QStringLiteral("2024-06-01"), QStringLiteral("SF1234567"), {}};
    for (int i = 0; i < count; ++i)
        list.rows << row(i < firstCustomerRows ? QStringLiteral("客户甲") : QStringLiteral("客户乙"), i + 1);
    return list;
}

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
        PreviewScript::uninstall();
        m_program.reset();
    }

    void pages_data();
    void pages();
    void pdfLayout();
    void tooLongTextStaysInItsCell();
    void findsTheFirstPageHoldingAText_data();
    void findsTheFirstPageHoldingAText();
    void savedFileRoundTrip();
    void savedFileRefusesOtherFiles();
    void previewCommands();

private:
    std::unique_ptr<ProgramFixture> m_program;
};

void TestPackingList::pages_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("perPage");
    // A4 less two margins is 267 mm: 39 rows under the title, 40 on later pages.
    QTest::newRow("empty") << 0 << QList<int>{0};
    QTest::newRow("one") << 1 << QList<int>{1};
    QTest::newRow("first page full") << 39 << QList<int>{39};
    QTest::newRow("one more") << 40 << QList<int>{39, 1};
    QTest::newRow("three pages") << 120 << QList<int>{39, 40, 40, 1};
}

void TestPackingList::pages()
{
    QFETCH(int, rows);
    QFETCH(QList<int>, perPage);
    const QList<PackingListReport::Page> pages = PackingListReport::paginate(rows, 267.0);
    QList<int> counts;
    int next = 0;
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
            if (word.page == page && word.top > footerTop) {
                QVERIFY2(word.inside(margin + 2.1, footerTop + 3.2, 173.6, 12.2), qPrintable(describe(word)));
                notice += word.text;
            }
        }
        QVERIFY2(notice.startsWith(QStringLiteral("此单返厂业务已按照您要求处理完毕")), qPrintable(notice));
        QVERIFY2(notice.endsWith(QStringLiteral("请即时与我司联系。")), qPrintable(notice));
    }
    QVERIFY(wordsOf(words, 1, list.title).isEmpty());
    for (int line : {1, 2, 3, 39}) {
        expectAt(words, 0, QString::number(line), numberCell.left, rowTop(0, line - 1), numberCell.width, 5.8);
        expectAt(words, 0, QStringLiteral("SER%1").arg(line), serialCell.left, rowTop(0, line - 1), serialCell.width, 5.8);
    }
    expectAt(words, 1, QStringLiteral("40"), numberCell.left, rowTop(1, 0), numberCell.width, 5.8);
    expectAt(words, 1, QStringLiteral("NEW41"), newSerialCell.left, rowTop(1, 1), newSerialCell.width, 5.8);
    QVERIFY(wordsOf(words, 2, QStringLiteral("序号")).isEmpty());
}

void TestPackingList::tooLongTextStaysInItsCell()
{
    PackingList list = sample(1, 1);
    list.rows[0].model = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    list.rows[0].serial = QStringLiteral("86012345678901");
    const QString path = m_program->folder() + QStringLiteral("/long.pdf");
    QString error;
    QVERIFY2(PackingListReport::writePdf(list, path, &error), qPrintable(error));
    const QList<PdfWord> words = pdfWords(path);
    bool modelSeen = false;
    for (const PdfWord &word : words) {
        if (word.text.startsWith(QStringLiteral("ABC"))) {
            modelSeen = true;
            QVERIFY2(word.inside(margin + modelCell.left, rowTop(0, 0), modelCell.width, 5.8), qPrintable(describe(word)));
        }
    }
    QVERIFY(modelSeen);
    // A serial of fourteen digits fits its cell whole.
    expectAt(words, 0, QStringLiteral("86012345678901"), serialCell.left, rowTop(0, 0), serialCell.width, 5.8);
}

void TestPackingList::findsTheFirstPageHoldingAText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("page");
    QTest::newRow("title") << QStringLiteral("手机厂装箱单") << 0;
    QTest::newRow("a serial on page 2") << QStringLiteral("ser45") << 1;
    QTest::newRow("a customer starting page 3") << QStringLiteral("客户乙") << 2;
    QTest::newRow("on every page") << QStringLiteral("SF1234567") << 0;
    QTest::newRow("nowhere") << QStringLiteral("没有这个") << -1;
}

void TestPackingList::findsTheFirstPageHoldingAText()
{
    QFETCH(QString, text);
    QFETCH(int, page);
    QCOMPARE(PackingListReport::findPage(sample(90, 79), 267.0, text), page);
}

void TestPackingList::savedFileRoundTrip()
{
    PackingList list = sample(3, 2);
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
    PreviewScript::setStep([&](PackingListPreview &preview) {
        pages = preview.view()->pageCount();
        Prompt::Script::answerInput(QStringLiteral("X42"));
        preview.find();
        foundOn = preview.view()->currentPage();
        Prompt::Script::answerFile(Prompt::FileChoice{folder + QStringLiteral("/list"), 0});
        preview.savePdf();
        Prompt::Script::answerFile(Prompt::FileChoice{folder + QStringLiteral("/list.xls"), 0});
        preview.saveWorkbook();
        Prompt::Script::answerFile(Prompt::FileChoice{folder + QStringLiteral("/list"), 0});
        preview.saveFile();
        Prompt::Script::answerFile(Prompt::FileChoice{folder + QStringLiteral("/old.zxd"), 0});
        preview.openFile();
        afterOpen = preview.packingList();
    });
    PackingListPreview::preview(nullptr, list);

    QCOMPARE(PreviewScript::shown().size(), 1);
    QVERIFY(PreviewScript::shown().at(0) == list);
    QCOMPARE(pages, 2);
    QCOMPARE(foundOn, 2);
    QCOMPARE(Prompt::Script::messages(), (QStringList{QStringLiteral("保存成功！"), QStringLiteral("保存成功！"),
                                                      QStringLiteral("保存成功！")}));
    QVERIFY(afterOpen == reopened);

    // The PDF and the saved file got their extensions; each is read by a reader of its own.
    const QList<PdfWord> words = pdfWords(folder + QStringLiteral("/list.pdf"));
    expectAt(words, 0, list.waybill, 137.1, headerTop(0) + 0.8, 42.1, 4.8);
    expectAt(words, 1, QStringLiteral("45"), numberCell.left, rowTop(1, 5), numberCell.width, 5.8);
    const std::optional<PackingList> saved = PackingListReport::load(folder + QStringLiteral("/list.zxd"), &error);
    QVERIFY2(saved && *saved == list, qPrintable(error));

    const QJsonArray rows = xlsRows(folder + QStringLiteral("/list.xls"));
    QCOMPARE(rows.size(), 3 + 45);
    QCOMPARE(rows.at(0).toArray().at(0).toString(), list.title);
    QCOMPARE(rows.at(1).toArray().at(3).toString(), list.waybill);
    QCOMPARE(rows.at(2).toArray().at(0).toString(), QStringLiteral("序号"));
    const QJsonArray last = rows.at(47).toArray();
    QCOMPARE(last.at(0).toDouble(), 45.0);
    QCOMPARE(last.at(1).toString(), QStringLiteral("X45"));
    QCOMPARE(last.at(7).toString(), QStringLiteral("SER45"));
    QCOMPARE(last.at(10).toString(), QStringLiteral("客户甲"));
}

QTEST_MAIN(TestPackingList)
#include "tst_packinglist.moc"
