/*
 * Tests the shop-settings window Tdayinshezhi: which boxes it fills from SettingsFile and which it
 * keeps hidden, and what BitBtn1 writes and prompts. It also covers how Button1's picture choice
 * reaches TMAIN through the backgroundChosen signal, the tab order, and that each administration
 * window's quit button closes its subwindow. Every slot starts from its own ProgramFixture and
 * reads results back either through SettingsFile or as raw lines decoded with Gb18030.
 */
#include "admin/dayinshezhifrm.h"
#include "shell/mainfrm.h"
#include "base/settingsfile.h"
#include "childwindows.h"
#include "fixture.h"
#include "base/gb18030.h"
#include "widgets/prompt.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The exact text a successful BitBtn1 save must show as its only prompt.
const QString Saved = QStringLiteral("配置成功,修改后的软件界面效果重新启动软件后体现！");

// Tries QLineEdit first and falls back to QPlainTextEdit, so Memo1 is read through the same call
// as the Edit boxes.
QString boxText(Tdayinshezhi &window, const char *name)
{
    if (auto *edit = window.findChild<QLineEdit *>(QString::fromLatin1(name)))
        return edit->text();
    return window.findChild<QPlainTextEdit *>(QString::fromLatin1(name))->toPlainText();
}

void click(Tdayinshezhi &window, const char *name)
{
    window.findChild<QPushButton *>(QString::fromLatin1(name))->click();
}

// The settings file's lines as a reader that wrote nothing sees them.
QStringList settingsLines()
{
    QFile file(SettingsFile::path());
    // A file that cannot be opened, such as a missing one, gives an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Splitting on CR LF with empty parts skipped drops the trailing empty line and any blank
    // lines between sections.
    return Gb18030::decode(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

class TestShopSettings : public QObject {
    Q_OBJECT
private slots:
    void withoutSettingsFileEveryBoxIsEmpty()
    {
        ProgramFixture fixture;
        Tdayinshezhi window;
        for (const char *box : {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5", "Memo1"})
            QVERIFY2(boxText(window, box).isEmpty(), box);
        // Visibility only means something once the window is shown, so these checks follow show();
        // Edit2, Edit3 and Memo1 stay hidden even though they are filled.
        window.show();
        for (const char *hidden : {"Edit2", "Edit3", "Memo1"})
            QVERIFY(!window.findChild<QWidget *>(QString::fromLatin1(hidden))->isVisible());
        for (const char *shown : {"Edit1", "Edit4", "Edit5", "Button1", "BitBtn1", "BitBtn2"})
            QVERIFY(window.findChild<QWidget *>(QString::fromLatin1(shown))->isVisible());
    }

    // Only Edit1 and Edit5 are filled, yet the save writes all six keys under one section in a
    // fixed order, leaving the untouched ones with empty values.
    void saveWritesTheSixKeysInOrder()
    {
        ProgramFixture fixture;
        Tdayinshezhi window;
        window.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("南城手机厂"));
        window.findChild<QLineEdit *>(QStringLiteral("Edit5"))->setText(QStringLiteral("诚信维修"));
        click(window, "BitBtn1");
        QCOMPARE(Prompt::Script::messages(), QStringList({Saved}));
        QCOMPARE(Prompt::Script::shown().first().caption, QStringLiteral("提示"));
        QCOMPARE(Prompt::Script::shown().first().icon, Prompt::Icon::Information);
        QCOMPARE(settingsLines(), QStringList({"[程序参数]", "店铺名称=南城手机厂", "软件名称=", "软件版本=", "背景=",
                                               "广告语=诚信维修", "票尾="}));
    }

    // Hidden Edit2 is still loaded, and saving writes back what the hidden boxes hold. 提醒, a key
    // outside the six the save writes, must also be left as it was.
    void hiddenValuesSurviveASave()
    {
        ProgramFixture fixture;
        SettingsFile::setText(QStringLiteral("软件名称"), QStringLiteral("售后管理"));
        SettingsFile::setText(QStringLiteral("软件版本"), QStringLiteral("V8.5"));
        SettingsFile::setText(QStringLiteral("票尾"), QStringLiteral("谢谢惠顾，欢迎再来"));
        SettingsFile::setText(QStringLiteral("提醒"), QStringLiteral("0"));
        Tdayinshezhi window;
        QCOMPARE(boxText(window, "Edit2"), QStringLiteral("售后管理"));
        window.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setText(QStringLiteral("北站手机厂"));
        click(window, "BitBtn1");
        QCOMPARE(SettingsFile::text(QStringLiteral("软件名称")), QStringLiteral("售后管理"));
        QCOMPARE(SettingsFile::text(QStringLiteral("软件版本")), QStringLiteral("V8.5"));
        QCOMPARE(SettingsFile::text(QStringLiteral("票尾")), QStringLiteral("谢谢惠顾，欢迎再来"));
        QCOMPARE(SettingsFile::text(QStringLiteral("提醒")), QStringLiteral("0"));
        QCOMPARE(SettingsFile::shopName(), QStringLiteral("北站手机厂"));
    }

    // Clearing the shop name stores the key with an empty value rather than dropping it, so a new
    // TMAIN shows an empty Label1.
    void anEmptyShopNameIsStored()
    {
        ProgramFixture fixture;
        SettingsFile::setText(QStringLiteral("店铺名称"), QStringLiteral("旧名称"));
        Tdayinshezhi window;
        window.findChild<QLineEdit *>(QStringLiteral("Edit1"))->clear();
        click(window, "BitBtn1");
        QVERIFY(settingsLines().contains(QStringLiteral("店铺名称=")));
        TMAIN next;
        QCOMPARE(next.windowTitle(), QStringLiteral("BrenvikV8.5"));
        QVERIFY(next.findChild<QLabel *>(QStringLiteral("Label1"))->text().isEmpty());
    }

    void anUnwritableSettingsFileFails()
    {
        ProgramFixture fixture;
        // A directory created at the settings file's path makes the save fail, which must show the
        // failure text with an error icon.
        QVERIFY(QDir().mkpath(SettingsFile::path()));
        Tdayinshezhi window;
        click(window, "BitBtn1");
        QCOMPARE(Prompt::Script::messages(), QStringList({"配置失败！"}));
        QCOMPARE(Prompt::Script::shown().first().icon, Prompt::Icon::Error);
    }

    void aChosenPictureShowsAtOnce_data()
    {
        QTest::addColumn<QString>("chosen");  // empty: the dialog is cancelled
        QTest::addColumn<bool>("shown");
        QTest::newRow("a picture") << "blue.bmp" << true;
        QTest::newRow("not a picture") << "myini.ini" << false;
        QTest::newRow("cancelled with an empty box") << "" << false;
    }
    // Button1 fills Edit4 and writes the path under 背景图片 at once, while 背景 stays unwritten. Image1
    // stays visible only when the chosen file loads as a picture.
    void aChosenPictureShowsAtOnce()
    {
        QFETCH(QString, chosen);
        QFETCH(bool, shown);
        ProgramFixture fixture;
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QString picturePath = QDir(fixture.folder()).filePath(QStringLiteral("blue.bmp"));
        QVERIFY(picture.save(picturePath, "BMP"));
        SettingsFile::setText(QStringLiteral("广告语"), QStringLiteral("x"));
        TMAIN main;
        // The main window starts with a picture loaded, so a non-picture or cancelled choice must
        // hide Image1 rather than leave it showing.
        main.loadBackground(picturePath);
        main.show();
        Tdayinshezhi window;
        QObject::connect(&window, &Tdayinshezhi::backgroundChosen, &main, &TMAIN::loadBackground);
        // A cancelled dialog is modelled by queuing no answer; the empty path that results still
        // goes into Edit4 and 背景图片.
        const QString path = chosen.isEmpty() ? QString() : QDir(fixture.folder()).filePath(chosen);
        if (!chosen.isEmpty())
            Prompt::Script::answerFile(Prompt::FileChoice{path, 0});
        click(window, "Button1");
        QCOMPARE(boxText(window, "Edit4"), path);
        QCOMPARE(SettingsFile::text(QStringLiteral("背景图片"), QStringLiteral("-")), path);
        QCOMPARE(main.findChild<QLabel *>(QStringLiteral("Image1"))->isVisible(), shown);
        QVERIFY(Prompt::Script::messages().isEmpty());
        // Not saved: the next start shows what 背景 says.
        QCOMPARE(SettingsFile::text(QStringLiteral("背景"), QStringLiteral("-")), QStringLiteral("-"));
    }

    // Starting in Edit1, five tabs must reach the browse button right after Edit4, and the hidden
    // boxes are skipped.
    void tabReachesTheBrowseButtonRightAfterItsBox()
    {
        ProgramFixture fixture;
        Tdayinshezhi window;
        window.show();
        // keyClick goes to the focus widget, which exists only once the window is active.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        window.findChild<QLineEdit *>(QStringLiteral("Edit1"))->setFocus();
        QStringList walked;
        for (int step = 0; step < 5; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(walked, QStringList({"Edit4", "Button1", "Edit5", "BitBtn1", "BitBtn2"}));
    }

    // The administration windows' "退出" closes them together with their frame in the work area.
    void quitClosesTheFrame_data()
    {
        // Both N2 rows open the same single window and differ only in the button clicked.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("button");
        QTest::newRow("shop settings") << "N7" << "BitBtn2";
        QTest::newRow("password") << "N11" << "BitBtn2";
        QTest::newRow("operators") << "N2" << "BtnExit";
        QTest::newRow("permissions") << "N2" << "BitBtn1";
    }
    void quitClosesTheFrame()
    {
        QFETCH(QString, item);
        QFETCH(QString, button);
        ProgramFixture fixture;
        TMAIN main;
        // registerAll ties the child windows to their menu actions, so triggering an action found
        // by object name opens exactly one subwindow.
        ChildWindows::registerAll(main);
        main.findChild<QAction *>(item)->trigger();
        QCOMPARE(main.mdiArea()->subWindowList().size(), 1);
        QWidget *window = main.mdiArea()->subWindowList().first()->widget();
        window->findChild<QPushButton *>(button)->click();
        // Closing may finish only after queued events, so QTRY_ polls the list until it is empty.
        QTRY_VERIFY(main.mdiArea()->subWindowList().isEmpty());
    }
};

QTEST_MAIN(TestShopSettings)
#include "tst_shopsettings.moc"
