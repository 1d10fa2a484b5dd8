// Esc (关闭窗口) on a child window that holds typed work not yet saved asks first; without
// typed work, or with only ticks, it closes at once; after a saved batch it closes unasked.

#include "fixture.h"
#include "stagephones.h"
#include "childwindows.h"
#include "core/childwindowtable.h"
#include "core/session.h"
#include "grid/checklist.h"
#include "shell/mainfrm.h"
#include "widgets/prompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace {

// The fixed tail of every close question. Each expected message is a window's own unsaved-work
// phrase followed by this text, and the saved-batch test searches for it to show that no question
// came.
const QString Ending = QStringLiteral("，关闭窗口将丢失这些内容。确实要关闭吗？");

// A missing control ends the whole run through qFatal instead of returning null, so a renamed
// control stops the test at once.
template <typename T> T *named(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Types into `window` what `work` names: "" nothing, "tick" a tick only, else a typed text.
void doWork(QWidget *window, const QString &work)
{
    // Each work name only fits the window that its data row pairs it with. "quote as read" writes
    // 不开机, the value Phone already stores in 故障现象, and an unknown name aborts, so a typo in the
    // table cannot pass as nothing typed.
    if (work == QLatin1String("tick"))
        named<CheckList>(window, "DBAdvListView1")->setTicked(0, true);
    else if (work == QLatin1String("quote"))
        named<CheckList>(window, "DBAdvListView1")->setCell(0, QStringLiteral("维修价格"), QStringLiteral("55"));
    else if (work == QLatin1String("quote as read"))
        named<CheckList>(window, "DBAdvListView1")->setCell(0, QStringLiteral("故障现象"), QStringLiteral("不开机"));
    else if (work == QLatin1String("new serial"))
        named<CheckList>(window, "DBAdvListView1")->setCell(0, QStringLiteral("新串码"), QStringLiteral("861234567890123"));
    else if (work == QLatin1String("shop name"))
        named<QLineEdit>(window, "Edit1")->setText(QStringLiteral("新店名"));
    else if (work == QLatin1String("old password"))
        named<QLineEdit>(window, "Edit2")->setText(QStringLiteral("123"));
    else if (work == QLatin1String("spare serial"))
        named<QLineEdit>(window, "Edit1")->setText(QStringLiteral("861234567890123"));
    else if (work == QLatin1String("spare model"))
        named<QComboBox>(window, "ComboBox2")->setEditText(QStringLiteral("荣耀X50"));
    else if (work == QLatin1String("customer"))
        named<QLineEdit>(window, "Edit7")->setText(QStringLiteral("张三"));
    else if (work == QLatin1String("faulty model"))
        named<QComboBox>(window, "ComboBox1")->setEditText(QStringLiteral("荣耀X50"));
    else if (work == QLatin1String("pick-up remark"))
        named<QLineEdit>(window, "Edit1")->setText(QStringLiteral("先修屏幕"));
    else if (work == QLatin1String("repair remark"))
        named<QComboBox>(window, "ComboBox1")->setEditText(QStringLiteral("已修好待取"));
    else if (work == QLatin1String("permission"))
        named<QCheckBox>(window, "CheckBox3")->setChecked(true);
    else if (!work.isEmpty())
        qFatal("unknown work %s", qPrintable(work));
}

} // namespace

class TestCloseQuestions : public QObject {
    Q_OBJECT

private slots:
    // Each test function gets a fresh signed-in program and two records at different stages:
    // 0000000001 only booked in, and 0000000002 picked up and marked 已维修.
    void init()
    {
        m_program = ProgramFixture::signedIn(QStringLiteral("0001"));
        Phone(QStringLiteral("0000000001"), QStringLiteral("2024-03-01")).insert();
        Phone(QStringLiteral("0000000002"), QStringLiteral("2024-03-01")).pickedUp().set(QStringLiteral("已维修"), 1).insert();
    }
    // Dropping the fixture ends the program set up in init before the next row starts.
    void cleanup() { m_program.reset(); }

    void escAsksWhileTypedWorkIsUnsaved_data();
    void escAsksWhileTypedWorkIsUnsaved();
    void savedBatchClosesUnasked();

private:
    std::unique_ptr<ProgramFixture> m_program;
};

// Loaner stock appears twice in the table, so it gets one nothing-typed row plus a stays row and a
// closes row for each of its two kinds of work, five rows in all.
void TestCloseQuestions::escAsksWhileTypedWorkIsUnsaved_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("work");
    QTest::addColumn<QString>("unsaved");  // empty: no question
    QTest::addColumn<bool>("answerYes");

    // name only labels the rows; item is the menu entry that opens the window.
    const struct {
        const char *item;
        const char *name;
        const char *work;
        const char *unsaved;
    } windows[] = {
        {MenuItems::PickUp, "pick-up", "quote", "表格中修改的检测报价还没有保存"},
        {MenuItems::PickUp, "pick-up", "pick-up remark", "输入的维修领机备注还没有保存"},
        {MenuItems::Repair, "repair", "repair remark", "输入的维修备注还没有保存"},
        {MenuItems::Return, "return", "new serial", "表格中输入的新串码还没有保存"},
        {MenuItems::Operators, "operators", "permission", "修改的权限还没有保存"},
        {MenuItems::ShopSettings, "shop settings", "shop name", "修改的设置还没有保存"},
        {MenuItems::Password, "password", "old password", "密码还没有修改"},
        {MenuItems::LoanerStock, "loaner stock", "spare serial", "新备用手机的资料还没有保存"},
        {MenuItems::LoanerStock, "loaner stock", "spare model", "新备用手机的资料还没有保存"},
        {MenuItems::Lending, "lending", "customer", "领用登记还没有保存"},
        {MenuItems::Lending, "lending", "faulty model", "领用登记还没有保存"},
    };
    QStringList opened;
    for (const auto &window : windows) {
        const QString item = QString::fromLatin1(window.item);
        const QString work = QString::fromUtf8(window.work);
        const QString unsaved = QString::fromUtf8(window.unsaved);
        // opened records the menu items that already have a nothing-typed row, so windows listed
        // twice get that row once.
        if (!opened.contains(item)) {
            opened << item;
            // With nothing typed no question is expected, so the answer goes unused; true keeps
            // the expected outcome as closing.
            QTest::addRow("%s: nothing typed", window.name) << item << QString() << QString() << true;
        }
        // A stays row answers No and a closes row answers Yes to the same question.
        QTest::addRow("%s: %s, stays", window.name, window.work) << item << work << unsaved << false;
        QTest::addRow("%s: %s, closes", window.name, window.work) << item << work << unsaved << true;
    }
    // Ticks alone, and a cell set back to the value it already held, must close without a
    // question, so these rows carry an empty unsaved text.
    QTest::newRow("pick-up: ticks alone") << QString::fromLatin1(MenuItems::PickUp) << "tick" << QString() << true;
    QTest::newRow("pick-up: a quote as it was read") << QString::fromLatin1(MenuItems::PickUp) << "quote as read" << QString() << true;
    QTest::newRow("return: ticks alone") << QString::fromLatin1(MenuItems::Return) << "tick" << QString() << true;
}

void TestCloseQuestions::escAsksWhileTypedWorkIsUnsaved()
{
    QFETCH(QString, item);
    QFETCH(QString, work);
    QFETCH(QString, unsaved);
    QFETCH(bool, answerYes);
    // A fresh main window for each row, with every child window registered so that clickItem can
    // open the one under test.
    TMAIN main;
    ChildWindows::registerAll(main);
    main.show();
    QVERIFY(QTest::qWaitForWindowActive(&main));
    main.clickItem(item);
    // The QPointer turns null once the subwindow is deleted, which is how the test sees the window
    // close.
    QPointer<QMdiSubWindow> frame = main.mdiArea()->activeSubWindow();
    QVERIFY(frame);
    doWork(frame->widget(), work);
    // Clears the prompts shown while the window opened and sets the answer for the close question,
    // so the checks below see only what Esc caused.
    Prompt::Script::clearShown();
    Prompt::Script::answer(answerYes ? Prompt::Answer::Yes : Prompt::Answer::No);

    // Esc goes to whatever holds the focus, so the test first waits until something does.
    QTRY_VERIFY(QApplication::focusWidget());
    QTest::keySequence(QApplication::focusWidget(), QKeySequence(QStringLiteral("Esc")));

    // With no expected text, no prompt of any kind may appear. Otherwise there must be exactly one
    // message, the phrase plus Ending, offered with Yes and No.
    if (unsaved.isEmpty()) {
        QVERIFY(Prompt::Script::shown().isEmpty());
    } else {
        QCOMPARE(Prompt::Script::messages(), QStringList{unsaved + Ending});
        QCOMPARE(Prompt::Script::shown().constLast().buttons, Prompt::Buttons::YesNo);
    }
    // The window closes when nothing was asked or Yes was answered. For example, "repair, repair
    // remark, stays" answers No, so closes is false and the frame must remain.
    const bool closes = unsaved.isEmpty() || answerYes;
    // QTRY_COMPARE waits for a close that completes only once the event loop runs; the list check
    // then confirms that no other subwindow is left open.
    QTRY_COMPARE(frame.isNull(), closes);
    QCOMPARE(main.mdiArea()->subWindowList().isEmpty(), closes);
}

// The pick-up closes itself once its batch is saved, also with a quote typed on a row that
// was not ticked.
void TestCloseQuestions::savedBatchClosesUnasked()
{
    TMAIN main;
    ChildWindows::registerAll(main);
    main.show();
    main.clickItem(QString::fromLatin1(MenuItems::PickUp));
    QPointer<QMdiSubWindow> frame = main.mdiArea()->activeSubWindow();
    QVERIFY(frame);
    // Row 0 gets a price of 55 and a tick, so the save has one priced row to store.
    auto *list = named<CheckList>(frame->widget(), "DBAdvListView1");
    list->setCell(0, QStringLiteral("维修价格"), QStringLiteral("55"));
    list->setTicked(0, true);
    Prompt::Script::answerFile(std::nullopt);  // the export offered after the save
    QTest::mouseClick(named<QPushButton>(frame->widget(), "BitBtn1"), Qt::LeftButton);

    // The first prompt must be the success message, and no message may contain the close
    // question's Ending.
    QCOMPARE(Prompt::Script::messages().value(0), QStringLiteral("维修领机成功！现在开始导出数据到EXCEL！"));
    QVERIFY(Prompt::Script::messages().filter(Ending).isEmpty());
    // The window must close by itself after the save, with no Esc sent.
    QTRY_VERIFY(frame.isNull());
    // The price typed in the grid must have reached record 0000000001 in 流水记录.
    QCOMPARE(storedField(QStringLiteral("0000000001"), QStringLiteral("维修价格")).toDouble(), 55.0);
}

QTEST_MAIN(TestCloseQuestions)
#include "tst_closequestions.moc"
