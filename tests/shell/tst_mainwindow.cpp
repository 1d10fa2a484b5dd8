#include "shell/mainfrm.h"
#include "base/settingsfile.h"
#include "fixture.h"
#include "widgets/prompt.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void captionAndTitlesWithoutSettingsFile()
    {
        ProgramFixture fixture;
        TMAIN window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Vesmar手机厂BrenvikV8.5"));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("Vesmar手机厂"));
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QStringLiteral("Brenvik"));
    }

    void backgroundPicture_data()
    {
        QTest::addColumn<QString>("stored");   // "-": no key
        QTest::addColumn<bool>("shown");
        QTest::newRow("default picture") << "-" << true;
        QTest::newRow("empty value uses the default") << "" << true;
        QTest::newRow("missing file") << "nowhere/none.bmp" << false;
        QTest::newRow("not a picture") << "myini.ini" << false;
    }
    void backgroundPicture()
    {
        QFETCH(QString, stored);
        QFETCH(bool, shown);
        ProgramFixture fixture;
        QDir(fixture.folder()).mkpath(QStringLiteral("image"));
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(SettingsFile::defaultBackgroundPicture(), "BMP"));
        if (stored != QLatin1String("-"))
            SettingsFile::setText(QStringLiteral("背景"), stored.isEmpty() ? stored : QDir(fixture.folder()).filePath(stored));
        TMAIN window;
        window.show();
        QCOMPARE(window.findChild<QLabel *>(QStringLiteral("Image1"))->isVisible(), shown);
        QVERIFY(Prompt::Script::messages().isEmpty());
    }

    void openingAnOpenWindowBringsItBack()
    {
        ProgramFixture fixture;
        SettingsFile::setText(QStringLiteral("店铺名称"), QStringLiteral("测试店"));
        TMAIN window;
        int created = 0;
        window.registerChild(QStringLiteral("N10"), QStringLiteral("接机"), [&created] {
            ++created;
            return new QWidget;
        });
        window.registerChild(QStringLiteral("N29"), QStringLiteral("维修领机"), [] { return new QWidget; });
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QMdiArea *area = window.mdiArea();
        window.clickItem(QStringLiteral("N10"));
        window.clickItem(QStringLiteral("N29"));
        QCOMPARE(area->subWindowList().size(), 2);
        QMdiSubWindow *intake = area->subWindowList().constFirst();
        QCOMPARE(intake->windowTitle(), QStringLiteral("接机"));
        intake->showMinimized();
        QVERIFY(area->activeSubWindow() != intake || intake->isMinimized());

        window.clickItem(QStringLiteral("N10"));
        QCOMPARE(created, 1);
        QCOMPARE(area->subWindowList().size(), 2);
        QVERIFY(!intake->isMinimized());
        QCOMPARE(area->activeSubWindow(), intake);
        QTRY_VERIFY(intake->widget()->hasFocus());

        QVERIFY(window.activateChildByCaption(QStringLiteral("接机")));
        QVERIFY(!window.activateChildByCaption(QStringLiteral("接")));  // exact caption only

        intake->close();
        QTRY_COMPARE(area->subWindowList().size(), 1);
        window.clickItem(QStringLiteral("N10"));
        QCOMPARE(created, 2);
        QCOMPARE(area->subWindowList().size(), 2);
    }

    void exitQuestion()
    {
        ProgramFixture fixture;
        TMAIN window;
        int backups = 0;
        window.setExitHook([&backups] { ++backups; });
        window.registerChild(QStringLiteral("N10"), QStringLiteral("接机"), [] { return new QWidget; });
        window.show();
        window.clickItem(QStringLiteral("N10"));
        Prompt::Script::clearShown();

        Prompt::Script::answer(Prompt::Answer::Cancel);
        window.clickItem(QStringLiteral("N8"));
        QCOMPARE(Prompt::Script::messages(), QStringList({"确实要退出本系统吗？"}));
        QCOMPARE(Prompt::Script::shown().last().caption, QStringLiteral("系统提示"));
        QCOMPARE(Prompt::Script::shown().last().buttons, Prompt::Buttons::OkCancel);
        QVERIFY(window.isVisible());
        QCOMPARE(window.mdiArea()->subWindowList().size(), 1);
        QCOMPARE(backups, 0);

        Prompt::Script::answer(Prompt::Answer::Ok);
        window.clickItem(QStringLiteral("N8"));
        QVERIFY(!window.isVisible());
        QCOMPARE(backups, 1);
    }

    void startTimers_data()
    {
        QTest::addColumn<QString>("shopName");   // empty: not set
        QTest::addColumn<QString>("remind");     // empty: not set
        QTest::addColumn<bool>("reminderOpened");
        QTest::addColumn<bool>("shopNameAsked");
        QTest::newRow("no settings file") << "" << "" << true << true;
        QTest::newRow("shop name set, reminders off") << "华强店" << "0" << false << false;
        QTest::newRow("default name written out") << "Vesmar手机厂" << "1" << true << true;
    }
    void startTimers()
    {
        QFETCH(QString, shopName);
        QFETCH(QString, remind);
        QFETCH(bool, reminderOpened);
        QFETCH(bool, shopNameAsked);
        ProgramFixture fixture;
        if (!shopName.isEmpty())
            SettingsFile::setText(QStringLiteral("店铺名称"), shopName);
        if (!remind.isEmpty())
            SettingsFile::setText(QStringLiteral("提醒"), remind);
        TMAIN window;
        QStringList clicked;
        window.setCommand(QStringLiteral("N6"), [&clicked] { clicked << "N6"; });
        window.setCommand(QStringLiteral("N7"), [&clicked] { clicked << "N7"; });
        window.show();
        QTest::qWait(1000);  // both 100 ms timers have long fired, even on a busy machine
        QCOMPARE(clicked.contains("N6"), reminderOpened);
        QCOMPARE(clicked.contains("N7"), shopNameAsked);
        QCOMPARE(Prompt::Script::messages().contains(QStringLiteral("请修改您的手机厂名称！")), shopNameAsked);
    }

    void disabledItemsAreNotOpenedByTheTimers()
    {
        ProgramFixture fixture;
        TMAIN window;
        QStringList clicked;
        window.setCommand(QStringLiteral("N6"), [&clicked] { clicked << "N6"; });
        window.setCommand(QStringLiteral("N7"), [&clicked] { clicked << "N7"; });
        window.applyLogin(QStringLiteral("0003"), {});
        window.show();
        QTest::qWait(1000);  // both 100 ms timers have long fired, even on a busy machine
        QVERIFY(clicked.isEmpty());
        QCOMPARE(Prompt::Script::messages(), QStringList({"请修改您的手机厂名称！"}));
    }

    void titlesAreCentred()
    {
        ProgramFixture fixture;
        TMAIN window;
        window.resize(1000, 700);
        window.show();
        auto *product = window.findChild<QLabel *>(QStringLiteral("Label2"));
        const QRect frame = window.frameGeometry();
        QCOMPARE(product->x(), (frame.width() - product->width()) / 2);
        QCOMPARE(product->y(), (frame.height() - product->height()) / 2);
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
