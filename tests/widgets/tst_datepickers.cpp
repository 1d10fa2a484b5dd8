// Date pickers of the program: Tab and Shift+Tab leave them at once, Left and Right step
// between year, month and day, and a picker with a calendar is wide enough for its date.

#include "widgets/dateeditkeys.h"
#include "widgets/programstyle.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTest>

namespace {

struct Form {
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    QDateEdit *date = new QDateEdit(QDate(2026, 12, 12), &window);
    QLineEdit *after = new QLineEdit(&window);

    Form()
    {
        // The program's format on a Chinese desktop: year, month, day.
        date->setDisplayFormat(QStringLiteral("yyyy/M/d"));
        date->setCalendarPopup(true);
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(date);
        layout->addWidget(after);
        window.show();
    }
};

} // namespace

class TestDatePickers : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { DateEditKeys::install(); }

    void tabLeavesAtOnce_data()
    {
        QTest::addColumn<int>("section");  // the section that has the cursor
        QTest::addColumn<bool>("forward");
        QTest::newRow("Tab from the first section") << 0 << true;
        QTest::newRow("Tab from the middle section") << 1 << true;
        QTest::newRow("Shift+Tab from the last section") << 2 << false;
        QTest::newRow("Shift+Tab from the middle section") << 1 << false;
    }
    void tabLeavesAtOnce()
    {
        QFETCH(int, section);
        QFETCH(bool, forward);
        Form form;
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        form.date->setFocus();
        form.date->setCurrentSectionIndex(section);
        QTest::keyClick(form.date, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        QVERIFY(forward ? form.after->hasFocus() : form.before->hasFocus());
        QCOMPARE(form.date->date(), QDate(2026, 12, 12));
    }

    void arrowsStepBetweenSections()
    {
        Form form;
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        form.date->setFocus();
        form.date->setCurrentSectionIndex(0);
        const QDateTimeEdit::Section first = form.date->sectionAt(0);
        QTest::keyClick(form.date, Qt::Key_Left);
        QCOMPARE(form.date->currentSectionIndex(), 0);
        QTest::keyClick(form.date, Qt::Key_Right);
        QCOMPARE(form.date->currentSectionIndex(), 1);
        QCOMPARE(form.date->currentSection(), form.date->sectionAt(1));
        QTest::keyClick(form.date, Qt::Key_Right);
        QTest::keyClick(form.date, Qt::Key_Right);
        QCOMPARE(form.date->currentSectionIndex(), form.date->sectionCount() - 1);
        QTest::keyClick(form.date, Qt::Key_Left);
        QTest::keyClick(form.date, Qt::Key_Left);
        QCOMPARE(form.date->currentSection(), first);
        // Up and Down still change the section's value, and the focus stays.
        QTest::keyClick(form.date, Qt::Key_Up);
        QVERIFY(form.date->hasFocus());
        QCOMPARE(form.date->date().year(), 2027);
    }

    // The text box beside the calendar arrow holds the longest date of the month with room
    // to spare, in the program's font.
    void pickerHoldsItsDate()
    {
        ProgramStyle style;
        Form form;
        form.date->setStyle(&style);
        form.date->setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 10));
        form.date->setDate(QDate(2026, 12, 28));
        form.date->resize(form.date->sizeHint());
        QVERIFY(QTest::qWaitForWindowExposed(&form.window));
        const auto *text = form.date->findChild<QLineEdit *>();
        const int needed = text->fontMetrics().horizontalAdvance(form.date->text()) + 2 * 2 + 4;
        QVERIFY2(text->width() >= needed, qPrintable(QStringLiteral("%1 for %2").arg(text->width()).arg(needed)));
    }
};

QTEST_MAIN(TestDatePickers)
#include "tst_datepickers.moc"
