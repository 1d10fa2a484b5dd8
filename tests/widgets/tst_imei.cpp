// The IMEI check digit, and the red mark of a box or a grid cell that holds a wrong one.

#include "base/imei.h"
#include "widgets/imeimark.h"
#include "widgets/prompt.h"
#include "viewcells.h"

#include <QApplication>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

// The mark shows only in the Base colour of the palette, so the tests compare that colour.
QColor baseOf(const QLineEdit &edit) { return edit.palette().color(QPalette::Base); }

} // namespace

class TestImei : public QObject {
    Q_OBJECT
private slots:
    void checkDigit_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("expected");  // -1: the check digit is right
        // The expected digits agree with the Luhn sum. For 49015420323751, doubling every second
        // digit gives 9+2+8+0+4+5+2 = 30, the other digits sum to 22, the total is 52, and so the
        // check digit is 10 - 2 = 8.
        QTest::newRow("valid 490154203237518") << "490154203237518" << -1;
        QTest::newRow("valid 356938035643809") << "356938035643809" << -1;
        QTest::newRow("valid 352099001761481") << "352099001761481" << -1;
        QTest::newRow("valid all zeros") << "000000000000000" << -1;
        // Fourteen nines give 63 from the doubled digits plus 63 from the others, 126 in all, so
        // the check digit is 4.
        QTest::newRow("valid all nines") << "999999999999994" << -1;
        QTest::newRow("check digit changed") << "490154203237517" << 8;
        QTest::newRow("doubled digit changed") << "490154203237528" << 6;
        QTest::newRow("plain digit changed") << "352099001761491" << 9;
        QTest::newRow("neighbours swapped") << "350299001761481" << 9;
        QTest::newRow("valid ending in 7") << "356938035643817" << -1;
        // Fourteen zeros sum to 0, so the check digit must be 0, and the final 1 is wrong.
        QTest::newRow("expected digit 0") << "000000000000001" << 0;
        QTest::newRow("another check digit") << "356938035643819" << 7;
    }
    void checkDigit()
    {
        QFETCH(QString, serial);
        QFETCH(int, expected);
        QVERIFY(Imei::isImeiText(serial));
        // wrongCheckDigit is empty for a right digit and otherwise holds the expected digit.
        // checkDigit always gives the expected digit, so for a valid serial it equals the last
        // digit.
        const std::optional<int> wrong = Imei::wrongCheckDigit(serial);
        QCOMPARE(wrong.value_or(-1), expected);
        if (expected >= 0)
            QCOMPARE(Imei::checkDigit(serial), expected);
        else
            QCOMPARE(Imei::checkDigit(serial), serial.back().digitValue());
    }

    void otherSerialsAreNeverQuestioned_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::newRow("empty") << "";
        QTest::newRow("14 digits") << "49015420323751";
        QTest::newRow("16 digits") << "4901542032375170";
        QTest::newRow("a letter") << "49015420323751A";
        QTest::newRow("letters") << "IMEI-A1";
        QTest::newRow("blank in front") << " 490154203237517";
        QTest::newRow("blank behind") << "490154203237517 ";
        QTest::newRow("blank inside") << "4901542 3237517";
        QTest::newRow("dashes") << "49-015420-323751-7";
        // Full-width digits count as digits for QChar::isDigit, yet they must still be refused:
        // only 15 plain digits make an IMEI.
        QTest::newRow("full-width digits") << "４９０１５４２０３２３７５１７";
        QTest::newRow("15 blanks") << "               ";
    }
    void otherSerialsAreNeverQuestioned()
    {
        QFETCH(QString, serial);
        QVERIFY(!Imei::isImeiText(serial));
        QVERIFY(!Imei::wrongCheckDigit(serial));
        QVERIFY(Imei::wrongSerials({serial}).isEmpty());
    }

    void questionNamesEachWrongSerial()
    {
        const QList<Imei::WrongSerial> wrong =
            Imei::wrongSerials({"490154203237517", "356938035643809", "IMEI-A1", "352099001761491"});
        QCOMPARE(wrong.size(), 2);
        QCOMPARE(Imei::question(wrong.mid(0, 1), QStringLiteral("确实要保存吗？")),
                 QStringLiteral("串码490154203237517的校验位不正确（应为8），确实要保存吗？"));
        QCOMPARE(Imei::question(wrong, QStringLiteral("确实要保存吗？")),
                 QStringLiteral("串码490154203237517的校验位不正确（应为8）\n"
                                "串码352099001761491的校验位不正确（应为9）\n确实要保存吗？"));
        // A WrongSerial can carry a place prefix, which the question puts before the serial on its
        // line.
        const Imei::WrongSerial placed{QStringLiteral("工作表第3行："), QStringLiteral("490154203237517"), 8};
        QCOMPARE(Imei::question({placed}, QStringLiteral("确实要导入吗？")),
                 QStringLiteral("工作表第3行：串码490154203237517的校验位不正确（应为8），确实要导入吗？"));
    }

    // A long list keeps the box within the screen: the first lines, then how many more.
    void longQuestionIsCut()
    {
        QList<Imei::WrongSerial> wrong;
        // MaxLines + 4 entries give MaxLines serial lines, one line counting the 4 left out, and
        // the question, which makes MaxLines + 2 lines.
        for (int i = 0; i < Imei::MaxLines + 4; ++i)
            wrong << Imei::WrongSerial{QString(), QStringLiteral("4901542032%1").arg(10000 + i), 1};
        const QStringList lines = Imei::question(wrong, QStringLiteral("确实要保存吗？")).split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), Imei::MaxLines + 2);
        QCOMPARE(lines.at(Imei::MaxLines), QStringLiteral("……另有4个串码的校验位不正确"));
        QCOMPARE(lines.last(), QStringLiteral("确实要保存吗？"));
    }

    // Every keystroke re-marks the box: red with the expected digit while wrong, as before
    // once right or no longer an IMEI.
    void lineEditFollowsEveryKeystroke()
    {
        QLineEdit edit;
        edit.setToolTip(QStringLiteral("扫描或输入"));
        ImeiMark::watch(&edit);
        const QColor plain = baseOf(edit);
        // If the plain colour matched the mark, every colour check below would pass no matter what
        // happened.
        QVERIFY(plain != ImeiMark::colour());
        // Fourteen digits are not yet an IMEI, so the box stays plain; the fifteenth digit, 7,
        // makes it a wrong one.
        QTest::keyClicks(&edit, QStringLiteral("49015420323751"));
        QCOMPARE(baseOf(edit), plain);
        QTest::keyClick(&edit, Qt::Key_7);
        QCOMPARE(baseOf(edit), ImeiMark::colour());
        QCOMPARE(edit.toolTip(), QStringLiteral("IMEI校验位应为 8"));
        QCOMPARE(edit.accessibleDescription(), QStringLiteral("IMEI校验位应为 8"));
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QCOMPARE(baseOf(edit), plain);
        // Once the mark is gone, the tooltip that was set before watching comes back.
        QCOMPARE(edit.toolTip(), QStringLiteral("扫描或输入"));
        QTest::keyClick(&edit, Qt::Key_8);
        QCOMPARE(baseOf(edit), plain);
        // A right IMEI leaves no palette set on the widget, so later style or palette changes
        // still reach it.
        QVERIFY(!edit.testAttribute(Qt::WA_SetPalette));
        edit.setText(QStringLiteral("352099001761491"));
        QCOMPARE(edit.toolTip(), QStringLiteral("IMEI校验位应为 9"));
        QTest::keyClick(&edit, Qt::Key_0);  // 16 digits: no IMEI
        QCOMPARE(baseOf(edit), plain);
    }

    // A palette set before watch is what the box returns to once the serial is right.
    void lineEditKeepsItsOwnPalette()
    {
        QLineEdit edit;
        QPalette own = edit.palette();
        own.setColor(QPalette::Base, Qt::yellow);
        edit.setPalette(own);
        edit.setText(QStringLiteral("490154203237517"));
        ImeiMark::watch(&edit);
        QCOMPARE(baseOf(edit), ImeiMark::colour());
        edit.setText(QStringLiteral("490154203237518"));
        QCOMPARE(baseOf(edit), QColor(Qt::yellow));
    }

    // The input box of a serial is marked as it is typed, and answers what was typed.
    void inputBoxIsMarked()
    {
        QColor typedColour;
        QString typedToolTip;
        // With a delay of 0 the lambda runs inside the input dialog's event loop. Without an edit
        // it closes the dialog so that Prompt::input returns instead of waiting.
        QTimer::singleShot(0, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            auto *edit = dialog ? dialog->findChild<QLineEdit *>() : nullptr;
            if (!edit) {
                if (dialog)
                    dialog->close();
                return;
            }
            QTest::keyClicks(edit, QStringLiteral("490154203237517"));
            typedColour = baseOf(*edit);
            typedToolTip = edit->toolTip();
            QTest::keyClick(edit, Qt::Key_Return);
        });
        // ImeiMark::watch is handed over as a hook for the dialog's line edit, so the box is
        // marked while typing.
        const std::optional<QString> answer =
            Prompt::input(nullptr, QStringLiteral("请输入"), QStringLiteral("请输入新串号"), QString(), &ImeiMark::watch);
        QCOMPARE(answer.value_or(QString()), QStringLiteral("490154203237517"));
        QCOMPARE(typedColour, ImeiMark::colour());
        QCOMPARE(typedToolTip, QStringLiteral("IMEI校验位应为 8"));
    }

    void cellIsDrawnRedWithTheExpectedDigit()
    {
        QTableWidget table(3, 1);
        table.setItemDelegateForColumn(0, new ImeiMark::CellDelegate(&table));
        table.setColumnWidth(0, 220);
        table.setItem(0, 0, new QTableWidgetItem(QStringLiteral("490154203237518")));
        table.setItem(1, 0, new QTableWidgetItem(QStringLiteral("490154203237517")));
        table.setItem(2, 0, new QTableWidgetItem(QStringLiteral("IMEI-A1")));
        // With no current cell and no selection, highlight colours cannot cover the backgrounds
        // being checked.
        table.setCurrentCell(-1, -1);
        table.clearSelection();
        table.resize(300, 200);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));

        const auto cell = [&](int row) { return table.model()->index(row, 0); };
        QCOMPARE(cellBackground(&table, cell(1)), ImeiMark::colour());
        QVERIFY(cellBackground(&table, cell(0)) != ImeiMark::colour());
        QVERIFY(cellBackground(&table, cell(2)) != ImeiMark::colour());
        QCOMPARE(cellToolTip(&table, cell(1)), QStringLiteral("IMEI校验位应为 8"));
        QCOMPARE(cellToolTip(&table, cell(0)), QString());

        // Correcting the cell takes the mark away.
        table.item(1, 0)->setText(QStringLiteral("490154203237518"));
        QVERIFY(cellBackground(&table, cell(1)) != ImeiMark::colour());
        QCOMPARE(cellToolTip(&table, cell(1)), QString());
    }

    void cellEditorIsMarkedWhileTyping()
    {
        QTableWidget table(1, 1);
        table.setItemDelegateForColumn(0, new ImeiMark::CellDelegate(&table));
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        table.setItem(0, 0, new QTableWidgetItem);
        table.editItem(table.item(0, 0));
        // The editor of the cell is a child of the viewport, created by editItem.
        auto *editor = table.viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("49015420323751"));
        // With 14 digits there is still no IMEI, so no mark; the fifteenth digit below brings it.
        QVERIFY(baseOf(*editor) != ImeiMark::colour());
        QTest::keyClick(editor, Qt::Key_7);
        QCOMPARE(baseOf(*editor), ImeiMark::colour());
        QCOMPARE(editor->toolTip(), QStringLiteral("IMEI校验位应为 8"));
    }
};

QTEST_MAIN(TestImei)
#include "tst_imei.moc"
