/*
 * Exercises SettingsFile against a settings file in a temporary program folder. It covers defaults
 * when the file is missing, GB18030 bytes on disk, keeping other sections and keys when one is
 * written, yes/no parsing and a byte limit on reads. init points ProgramFolder at the temporary
 * directory and deletes the file before every slot, and cleanup clears the override, so each test
 * begins without a file.
 */
#include "base/settingsfile.h"
#include "base/inifile.h"
#include "base/programfolder.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestSettingsFile : public QObject {
    Q_OBJECT
private slots:
    // The directory belongs to the test object and outlives each slot, so removing the file here
    // is what keeps one slot from seeing another's writes.
    void init()
    {
        QVERIFY(m_dir.isValid());
        ProgramFolder::override(m_dir.path());
        QFile::remove(SettingsFile::path());
    }
    void cleanup() { ProgramFolder::override(QString()); }

    // Reading defaults must not create the file, as the last check shows.
    void defaultsWithoutFile()
    {
        QCOMPARE(SettingsFile::shopName(), QStringLiteral("Vesmar手机厂"));
        QCOMPARE(SettingsFile::slogan(), QStringLiteral("请修改滚动字幕"));
        // The default background lies under the program folder, so it follows the override.
        QCOMPARE(SettingsFile::backgroundPicture(), m_dir.filePath(QStringLiteral("image/001.bmp")));
        QCOMPARE(SettingsFile::openRemindersAtStart(), true);
        QCOMPARE(SettingsFile::text(QStringLiteral("时间1"), QStringLiteral("3")), QStringLiteral("3"));
        QVERIFY(!QFile::exists(SettingsFile::path()));
    }

    void emptyBackgroundUsesDefaultPicture()
    {
        // An empty 背景 falls back to the default picture instead of giving an empty path.
        QVERIFY(SettingsFile::setText(QStringLiteral("背景"), QString()));
        QCOMPARE(SettingsFile::backgroundPicture(), SettingsFile::defaultBackgroundPicture());
    }

    void chineseValuesAreWrittenAsGb18030()
    {
        QVERIFY(SettingsFile::setText(QStringLiteral("店铺名称"), QStringLiteral("中华手机厂")));
        QFile file(SettingsFile::path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        // [程序参数] and 中华手机厂 in GBK bytes, lines ending in CR LF.
        QVERIFY(bytes.startsWith(QByteArray::fromHex("5bb3ccd0f2b2cecafd5d0d0a")));
        QVERIFY(bytes.contains(QByteArray::fromHex("d6d0bbaacad6bbfab3a7") + "\r\n"));
        QCOMPARE(SettingsFile::shopName(), QStringLiteral("中华手机厂"));
    }

    // Characters outside GBK need GB18030's four-byte forms, and they must read back unchanged.
    void characterOutsideGbkSurvives()
    {
        const QString value = QStringLiteral("店𠀀铺😀");
        QVERIFY(SettingsFile::setText(QStringLiteral("广告语"), value));
        QCOMPARE(SettingsFile::slogan(), value);
    }

    // A raw file holding a foreign section is written first. Setting 时间1 twice, with setYesNo in
    // between, must update that one value and leave [other] readable through IniFile.
    void writingOneKeyKeepsTheOthers()
    {
        QFile file(SettingsFile::path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[other]\r\nkeep=1\r\n\r\n");
        file.close();
        QVERIFY(SettingsFile::setText(QStringLiteral("时间1"), QStringLiteral("5")));
        QVERIFY(SettingsFile::setYesNo(QStringLiteral("提醒"), false));
        QVERIFY(SettingsFile::setText(QStringLiteral("时间1"), QStringLiteral("7")));
        QCOMPARE(SettingsFile::text(QStringLiteral("时间1")), QStringLiteral("7"));
        QCOMPARE(SettingsFile::openRemindersAtStart(), false);
        QCOMPARE(IniFile(SettingsFile::path()).readString(QStringLiteral("other"), QStringLiteral("keep"), {}),
                 QStringLiteral("1"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count("时间1"), 0);  // stored as GB18030, not UTF-8
    }

    void yesNoReadsOnlyOneAndZero_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        // Any text other than 1 or 0 reads as the default, which for 提醒 is true.
        QTest::newRow("other text gives default") << "yes" << true;
    }
    void yesNoReadsOnlyOneAndZero()
    {
        QFETCH(QString, stored);
        QFETCH(bool, expected);
        QVERIFY(SettingsFile::setText(QStringLiteral("提醒"), stored));
        QCOMPARE(SettingsFile::openRemindersAtStart(), expected);
    }

    // Reads stop at 2047 bytes. At two bytes per character, those hold 1023 whole characters (2046
    // bytes), and the half character left over is dropped.
    void valueIsReadUpTo2047Bytes()
    {
        const QString value = QString(1100, QChar(0x4e2d));  // 2200 bytes in GB18030
        QVERIFY(SettingsFile::setText(QStringLiteral("票尾"), value));
        QCOMPARE(SettingsFile::text(QStringLiteral("票尾")), QString(1023, QChar(0x4e2d)));
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
