/*
 * Drives the lock dialog, the about box and the main window's help through their widgets, and
 * compares the messages that Prompt::Script collected. Each test first builds its own
 * ProgramFixture and sets the session with Session::set. The lock dialog checks typed passwords
 * against the password given there. Lock shows a Tguaqi at once and fills Edit1 before clicking a
 * named button. Browser takes over the file URL scheme, so pages that QDesktopServices would open
 * are recorded instead. writeGuide puts placeholder pages into the fixture's help folder.
 */
#include "admin/caozuorenyuanfrm.h"
#include "admin/guanyufrm.h"
#include "admin/guaqi1.h"
#include "admin/help.h"
#include "admin/store/operatorstore.h"
#include "shell/mainfrm.h"
#include "core/session.h"
#include "childwindows.h"
#include "fixture.h"
#include "widgets/prompt.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <unistd.h>

namespace {

// Wrong is shown after a rejected password and Woken after a successful wake, as lockAndWake
// asserts.
const QString Wrong = QStringLiteral("对不起，密码错误！");
const QString Woken = QStringLiteral("系统已被成功唤醒！");

// The constructor shows the dialog, so button visibility can be checked straight away. press puts
// the text into Edit1 before the click, because the dialog acts on the field's content when the
// button is pressed.
struct Lock {
    Tguaqi dialog;
    Lock() { dialog.show(); }
    QPushButton *button(const char *name) { return dialog.findChild<QPushButton *>(QString::fromLatin1(name)); }
    void press(const char *name, const QString &password)
    {
        dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(password);
        button(name)->click();
    }
    // lockAndWake's visibility checks show that BitBtn1 is only visible before locking and BitBtn3
    // only after.
    void leave(const QString &password) { press("BitBtn1", password); }
    void wake(const QString &password) { press("BitBtn3", password); }
};

// Records the pages the desktop would have opened.
class Browser : public QObject {
    Q_OBJECT
public:
    // Registering a handler for the file scheme sends QDesktopServices::openUrl calls for local
    // pages to open(). The destructor unregisters it so later tests get the default behaviour
    // back.
    Browser() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~Browser() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// Each page holds only an empty html element. QVERIFY in this void helper returns from the helper
// only: a failed open marks the test failed, but the caller keeps running.
void writeGuide(const QString &folder, const QStringList &pages)
{
    QDir(folder).mkpath(QStringLiteral("help"));
    for (const QString &page : pages) {
        QFile file(QDir(folder).filePath(QStringLiteral("help/") + page));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<html></html>");
    }
}

} // namespace

class TestLock : public QObject {
    Q_OBJECT
private slots:
    // The rows show that the comparison is exact. Letter case and a trailing blank both count, and
    // an empty session password is matched only by empty input.
    void lockAndWake_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("same password") << "Secret" << "Secret" << true;
        QTest::newRow("other letter case") << "Secret" << "secret" << false;
        QTest::newRow("upper case typed at login") << "SECRET" << "secret" << false;
        QTest::newRow("blank added") << "Secret" << "Secret " << false;
        QTest::newRow("empty login password") << "" << "" << true;
        QTest::newRow("something for an empty login password") << "" << "x" << false;
    }
    void lockAndWake()
    {
        QFETCH(QString, login);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        ProgramFixture fixture;
        // Only the session holds the password here, with no operator row, so the dialog must
        // compare against the session.
        Session::set(QStringLiteral("0003"), login);
        Lock lock;
        // The wake button stays hidden until the dialog is locked.
        QVERIFY(!lock.button("BitBtn3")->isVisible());
        lock.leave(typed);
        QCOMPARE(lock.dialog.isLocked(), accepted);
        // A rejected password leaves the dialog unlocked and shows exactly one prompt, Wrong, with
        // an error icon.
        if (!accepted) {
            QCOMPARE(Prompt::Script::messages(), QStringList({Wrong}));
            QCOMPARE(Prompt::Script::shown().first().icon, Prompt::Icon::Error);
            return;
        }
        QVERIFY(Prompt::Script::messages().isEmpty());
        // Once locked, only the wake button is visible, both the title and the group box change,
        // and Edit1 is emptied.
        QVERIFY(lock.button("BitBtn3")->isVisible());
        QVERIFY(!lock.button("BitBtn1")->isVisible());
        QVERIFY(!lock.button("BitBtn2")->isVisible());
        QCOMPARE(lock.dialog.windowTitle(), QStringLiteral("唤醒系统"));
        QCOMPARE(lock.dialog.findChild<QGroupBox *>()->title(), QStringLiteral("唤醒系统"));
        QVERIFY(lock.dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"))->text().isEmpty());

        // Messages accumulate within the row. A wrong wake attempt adds a second Wrong and keeps
        // the dialog up. The right password then adds Woken with an information icon and closes
        // the dialog as Accepted.
        lock.wake(typed + QStringLiteral("x"));
        QCOMPARE(Prompt::Script::messages(), QStringList({Wrong}));
        QVERIFY(lock.dialog.isVisible());
        lock.wake(typed);
        QCOMPARE(Prompt::Script::messages(), QStringList({Wrong, Woken}));
        QCOMPARE(Prompt::Script::shown().last().icon, Prompt::Icon::Information);
        QVERIFY(!lock.dialog.isVisible());
        QCOMPARE(lock.dialog.result(), int(QDialog::Accepted));
    }

    void aPasswordChangedDuringTheRunWaitsForTheNextStart()
    {
        ProgramFixture fixture;
        // The stored password changes after the session was set with the old one. The dialog keeps
        // accepting only the session's password, "old".
        OperatorStore::add(QStringLiteral("0003"), QStringLiteral("张三"), QStringLiteral("old"));
        Session::set(QStringLiteral("0003"), QStringLiteral("old"));
        OperatorStore::setPassword(QStringLiteral("0003"), QStringLiteral("new"));
        Lock lock;
        lock.leave(QStringLiteral("new"));
        QVERIFY(!lock.dialog.isLocked());
        lock.leave(QStringLiteral("old"));
        QVERIFY(lock.dialog.isLocked());
    }

    void nothingClosesItWhileLocked()
    {
        ProgramFixture fixture;
        Session::set(QStringLiteral("0003"), QStringLiteral("pw"));
        Lock lock;
        // Waiting for activation is needed so the Escape key event actually reaches the dialog.
        QVERIFY(QTest::qWaitForWindowActive(&lock.dialog));
        lock.leave(QStringLiteral("pw"));
        // While locked, Escape, close() and reject() all leave the dialog up, and close() returns
        // false. The window also carries no close-button hint.
        QTest::keyClick(&lock.dialog, Qt::Key_Escape);
        QVERIFY(lock.dialog.isVisible());
        QVERIFY(!lock.dialog.close());
        QVERIFY(lock.dialog.isVisible());
        lock.dialog.reject();
        QVERIFY(lock.dialog.isVisible());
        QCOMPARE(lock.dialog.windowFlags() & Qt::WindowCloseButtonHint, Qt::WindowFlags());
        QVERIFY(Prompt::Script::messages().isEmpty());
    }

    void lockedItCoversTheScreenAndCannotBeMinimisedAway()
    {
        ProgramFixture fixture;
        Session::set(QStringLiteral("0003"), QStringLiteral("pw"));
        TMAIN main;
        main.show();
        // Parenting to the main window matches real use. Before locking the dialog is not full
        // screen; lock() makes it stay on top and fill its screen.
        Tguaqi dialog(&main);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QVERIFY(!dialog.isFullScreen());
        dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("pw"));
        dialog.lock();
        QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
        // QTRY waits because the full-screen state and the frame geometry arrive from the window
        // system after the call returns.
        QTRY_VERIFY(dialog.isFullScreen());
        QTRY_COMPARE(dialog.frameGeometry(), dialog.screen()->geometry());
        // The password and its button stay in the middle of the screen.
        const QRect group = dialog.findChild<QGroupBox *>()->geometry();
        // The group box must be centred horizontally to within one pixel and be narrower than half
        // the dialog.
        QVERIFY(qAbs(group.center().x() - dialog.rect().center().x()) <= 1);
        QVERIFY(group.width() < dialog.width() / 2);

        // A minimise request is undone while locked, and QTRY waits for the restore to happen.
        dialog.showMinimized();
        QTRY_VERIFY(!dialog.isMinimized());
        QVERIFY(dialog.isFullScreen());
        QVERIFY(dialog.isVisible());
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());

        // The field was emptied on locking, so the password is typed again before wake().
        dialog.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("pw"));
        dialog.wake();
        QVERIFY(!dialog.isVisible());
    }

    void cancelAndEscapeBeforeLocking()
    {
        ProgramFixture fixture;
        Session::set(QStringLiteral("0003"), QStringLiteral("pw"));
        Lock cancelled;
        // Before locking, both the BitBtn2 button and Escape close the dialog without any prompt.
        cancelled.button("BitBtn2")->click();
        QVERIFY(!cancelled.dialog.isVisible());
        Lock escaped;
        QVERIFY(QTest::qWaitForWindowActive(&escaped.dialog));
        QTest::keyClick(&escaped.dialog, Qt::Key_Escape);
        QVERIFY(!escaped.dialog.isVisible());
        QVERIFY(Prompt::Script::messages().isEmpty());
    }

    void theToolbarLocksTheWholeProgram()
    {
        ProgramFixture fixture;
        Session::set(QStringLiteral("0003"), QStringLiteral("pw"));
        TMAIN main;
        ChildWindows::registerAll(main);
        main.show();
        bool checked = false;
        // The toolbar click only returns once the dialog is closed. The checks therefore run from
        // a zero-delay timer that fires inside the dialog's event loop, and checked proves that
        // the timer ran.
        QTimer::singleShot(0, [&] {
            auto *lock = qobject_cast<Tguaqi *>(QApplication::activeModalWidget());
            QVERIFY(lock);
            QCOMPARE(lock->windowModality(), Qt::ApplicationModal);
            QVERIFY(!lock->isLocked());
            lock->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("pw"));
            lock->lock();
            // Locking keeps the same dialog as the application-modal widget, not a second one.
            QVERIFY(QApplication::activeModalWidget() == lock);
            lock->findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("pw"));
            lock->wake();
            checked = true;
        });
        main.findChild<QToolButton *>(QStringLiteral("RzToolButton5"))->click();
        QVERIFY(checked);
        // Woken is the only prompt, so locking with the right password shows nothing.
        QCOMPARE(Prompt::Script::messages(), QStringList({Woken}));
    }

    void aboutBoxClosesOnTheTextAndTheBackground_data()
    {
        QTest::addColumn<QString>("part");
        QTest::addColumn<bool>("closes");
        // The left button is clicked at (2,2) of each part. The two labels and the dialog's own
        // background close it; the picture and the group box do not.
        QTest::newRow("product line") << "Label1" << true;
        QTest::newRow("version line") << "Label2" << true;
        QTest::newRow("background") << "guanyu" << true;
        QTest::newRow("picture") << "Image1" << false;
        QTest::newRow("the group") << "GroupBox1" << false;
    }
    void aboutBoxClosesOnTheTextAndTheBackground()
    {
        QFETCH(QString, part);
        QFETCH(bool, closes);
        ProgramFixture fixture;
        Tguanyu about;
        about.show();
        QCOMPARE(about.windowTitle(), QStringLiteral("关于本系统"));
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("手机厂Brenvik"));
        QCOMPARE(about.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("程序版本：8.5"));
        // The background row names the dialog itself, matched by objectName, because findChild
        // searches only children.
        QWidget *target = part == about.objectName() ? &about : about.findChild<QWidget *>(part);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(2, 2));
        QCOMPARE(!about.isVisible(), closes);
    }

    void helpOpensTheGuide()
    {
        ProgramFixture fixture;
        Browser browser;
        TMAIN main;
        // Help::attach makes N27 open help/index.html under the fixture's folder. When the file is
        // missing, nothing is opened and a warning names the full path.
        Help::attach(main);
        main.clickItem(QStringLiteral("N27"));
        QVERIFY(browser.opened.isEmpty());
        const QString index = QDir(fixture.folder()).filePath(QStringLiteral("help/index.html"));
        QCOMPARE(Prompt::Script::messages(), QStringList({QStringLiteral("找不到帮助文件：\n") + index}));
        QCOMPARE(Prompt::Script::shown().constLast().icon, Prompt::Icon::Warning);
        // Emptying the record lets the second click be checked for showing no prompt at all.
        Prompt::Script::clearShown();

        writeGuide(fixture.folder(), {"index.html", "caozuorenyuan.html"});
        main.clickItem(QStringLiteral("N27"));
        QCOMPARE(browser.opened, QList<QUrl>({QUrl::fromLocalFile(index)}));
        QVERIFY(Prompt::Script::shown().isEmpty());
    }

    // Without a handler the offscreen platform opens nothing, as a desk without a browser.
    void aGuideTheDesktopCannotOpenIsNamedInAMessage()
    {
        if (QGuiApplication::platformName() != QLatin1String("offscreen"))
            QSKIP("only the offscreen platform is known to open no page");
        ProgramFixture fixture;
        writeGuide(fixture.folder(), {"index.html"});
        TMAIN main;
        Help::attach(main);
        // No Browser is installed here, so opening fails. Exactly one warning follows, carrying
        // the path, a caption and a warning icon.
        main.clickItem(QStringLiteral("N27"));
        const QList<Prompt::Shown> shown = Prompt::Script::shown();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.at(0).text, QStringLiteral("无法打开帮助文件：\n%1\n请确认本机装有网页浏览器，或用浏览器直接打开这个文件。")
                                       .arg(QDir(fixture.folder()).filePath(QStringLiteral("help/index.html"))));
        QCOMPARE(shown.at(0).caption, QStringLiteral("提示"));
        QCOMPARE(shown.at(0).icon, Prompt::Icon::Warning);
    }

    void aGuideThatCannotBeReadSaysWhy()
    {
        if (geteuid() == 0)
            QSKIP("the superuser reads files without permission");
        ProgramFixture fixture;
        writeGuide(fixture.folder(), {"index.html"});
        const QString index = QDir(fixture.folder()).filePath(QStringLiteral("help/index.html"));
        // Keeping only the owner's write bit leaves the page present but unreadable. The check
        // happens before any URL is opened, and the message ends with the system's reason text.
        QVERIFY(QFile::setPermissions(index, QFileDevice::WriteOwner));
        Browser browser;
        TMAIN main;
        Help::attach(main);
        main.clickItem(QStringLiteral("N27"));
        QVERIFY(browser.opened.isEmpty());
        QCOMPARE(Prompt::Script::messages(),
                 QStringList({QStringLiteral("无法读取帮助文件：\n%1\n没有访问权限（Permission denied）").arg(index)}));
        QCOMPARE(Prompt::Script::shown().constLast().icon, Prompt::Icon::Warning);
    }

    void f1OpensThePageOfTheActiveWindow()
    {
        ProgramFixture fixture;
        writeGuide(fixture.folder(), {"index.html", "caozuorenyuan.html"});
        Browser browser;
        TMAIN main;
        ChildWindows::registerAll(main);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // F1 on the main window opens the index page. After N2 makes Tcaozuorenyuan the active MDI
        // child, F1 there opens that child's own page, so the page follows the active window.
        QTest::keyClick(&main, Qt::Key_F1);
        main.findChild<QAction *>(QStringLiteral("N2"))->trigger();
        QWidget *child = main.mdiArea()->activeSubWindow()->widget();
        QVERIFY(qobject_cast<Tcaozuorenyuan *>(child));
        // The key goes to the focus widget when there is one, as a real key press would.
        QTest::keyClick(child->focusWidget() ? child->focusWidget() : child, Qt::Key_F1);
        QCOMPARE(browser.opened.size(), 2);
        QVERIFY(browser.opened.at(0).path().endsWith(QLatin1String("/help/index.html")));
        QVERIFY(browser.opened.at(1).path().endsWith(QLatin1String("/help/caozuorenyuan.html")));
    }
};

QTEST_MAIN(TestLock)
#include "tst_lock.moc"
