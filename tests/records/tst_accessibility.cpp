// Every control of every window can be found by its object name and is named for screen
// readers: by its caption label (buddy) or an accessible name of its own.

#include "admin/caozuorenyuanfrm.h"
#include "admin/dayinshezhifrm.h"
#include "admin/guanyufrm.h"
#include "admin/guaqi1.h"
#include "admin/xincaozuofrm.h"
#include "admin/xiugaimimafrm.h"
#include "shell/login.h"
#include "shell/mainfrm.h"
#include "fixture.h"
#include "loaners/beiyongshoujifrm.h"
#include "loaners/lingyongfrm.h"
#include "loaners/shoujifanhuancaozuofrm.h"
#include "loaners/shoujifanhuanfrm.h"
#include "print/packinglistpreview.h"
#include "records/baojiafrm.h"
#include "records/daorufrm.h"
#include "records/fanhuifrm.h"
#include "records/fanhuixinxifrm.h"
#include "records/gaikuangfrm.h"
#include "records/jiancebaojiafrm.h"
#include "records/jiejifrm.h"
#include "records/tixingfrm.h"
#include "records/weixiucaozuofrm.h"
#include "records/weixiufrm.h"
#include "records/xiangxijilufrm.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// Decides which widgets must carry names: line edits, drop-downs, spin and date boxes, buttons and
// item views, minus the parts that Qt or a composite control builds inside them.
bool isControl(QWidget *widget)
{
    // The line edit inside a drop-down or date box belongs to that control.
    if (qobject_cast<QLineEdit *>(widget) && (qobject_cast<QComboBox *>(widget->parentWidget())
                                              || qobject_cast<QAbstractSpinBox *>(widget->parentWidget())))
        return false;
    // Views and buttons that Qt builds inside its own widgets (headers, scroll bars, corners).
    if (widget->objectName().startsWith(QLatin1String("qt_")))
        return false;
    // Anything whose parent is an item view, such as its viewport or an open cell editor, belongs
    // to that view and is not checked on its own.
    if (qobject_cast<QAbstractItemView *>(widget->parentWidget()))
        return false;
    // Labels, frames and other plain widgets fall through to false, so they need no name.
    return qobject_cast<QLineEdit *>(widget) || qobject_cast<QComboBox *>(widget)
           || qobject_cast<QAbstractSpinBox *>(widget) || qobject_cast<QAbstractButton *>(widget)
           || qobject_cast<QAbstractItemView *>(widget);
}

QString accessibleName(QWidget *widget)
{
    // A widget with no accessibility interface gets an empty name and is therefore reported as
    // unnamed.
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    return face ? face->text(QAccessible::Name) : QString();
}

using Factory = std::function<QWidget *()>;

} // namespace

class TestAccessibility : public QObject {
    Q_OBJECT
private slots:
    // Each row holds a factory rather than a window, so every window is built inside its own run
    // of the test function, after that run's fixture exists.
    void everyControlIsNamed_data()
    {
        QTest::addColumn<Factory>("make");
        QTest::newRow("main window") << Factory([] { return new TMAIN; });
        QTest::newRow("login") << Factory([] { return new Tloginform; });
        QTest::newRow("intake") << Factory([] { return new Tjieji; });
        QTest::newRow("import") << Factory([] { return new Tdaoru(QStringLiteral("0001")); });
        QTest::newRow("pick-up") << Factory([] { return new Tbaojia; });
        QTest::newRow("inspection") << Factory([] { return new Tjiancebaojia; });
        QTest::newRow("repair") << Factory([] { return new Tweixiu; });
        QTest::newRow("repair handling") << Factory([] { return new Tweixiucaozuo; });
        QTest::newRow("return") << Factory([] { return new Tfanhui; });
        QTest::newRow("return details") << Factory([] { return new Tfanhuixinxi; });
        // The preview is given a default-constructed PackingList, which is enough to build its
        // controls.
        QTest::newRow("packing-list preview") << Factory([] { return new PackingListPreview(PackingList()); });
        QTest::newRow("reminders") << Factory([] { return new Ttixing; });
        QTest::newRow("history") << Factory([] { return new Txiangxijilu; });
        QTest::newRow("dashboard") << Factory([] { return new Tgaikuang; });
        QTest::newRow("operators") << Factory([] { return new Tcaozuorenyuan; });
        QTest::newRow("permissions") << Factory([] {
            auto *window = new Tcaozuorenyuan;
            // Switching to the second tab makes that page's controls visible, so the isVisibleTo
            // filter checks them. The plain operators row covers only the first page.
            window->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(1);
            return window;
        });
        QTest::newRow("new operator") << Factory([] { return new Txincaozuo; });
        QTest::newRow("password") << Factory([] { return new Txiugaimima; });
        QTest::newRow("shop settings") << Factory([] { return new Tdayinshezhi; });
        QTest::newRow("lock") << Factory([] { return new Tguaqi; });
        QTest::newRow("about") << Factory([] { return new Tguanyu; });
        QTest::newRow("loaner stock") << Factory([] { return new Tbeiyongshouji; });
        QTest::newRow("lending") << Factory([] { return new Tlingyong; });
        QTest::newRow("loan list") << Factory([] { return new Tshoujifanhuan; });
        QTest::newRow("loaner return") << Factory([] { return new Tshoujifanhuancaozuo; });
    }
    void everyControlIsNamed()
    {
        QFETCH(Factory, make);
        // Locals are destroyed in reverse order, so the window is built and torn down while the
        // fixture still exists.
        ProgramFixture fixture;
        std::unique_ptr<QWidget> window(make());
        // The window must be shown for isVisibleTo to tell the controls in view apart from those
        // on hidden pages.
        window->show();
        QStringList unnamed;
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            if (!isControl(widget) || !widget->isVisibleTo(window.get()))
                continue;
            // Both names are required: the object name, so the control can be found, and the
            // accessible name, for screen readers. A name made only of spaces counts as none.
            if (widget->objectName().isEmpty() || accessibleName(widget).trimmed().isEmpty())
                unnamed << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()),
                                                          widget->objectName());
        }
        // All of one window's failures are reported together as class "objectName" entries, so a
        // single run lists every unnamed control.
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    }
};

// QTEST_MAIN supplies main() with a QApplication, which the widgets need.
QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
