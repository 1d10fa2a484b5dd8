/*
 * Reads and writes settings in one fixed section of the INI file in the program folder. Each call
 * builds a new IniFile, so every value comes straight from the file. The named getters add the
 * keys that start-up reads, each with its default.
 */
#include "settingsfile.h"

#include "inifile.h"
#include "programfolder.h"

namespace SettingsFile {
namespace {

const QString Section = QStringLiteral("程序参数");

IniFile file() { return IniFile(path()); }

} // namespace

QString path() { return ProgramFolder::filePath(QStringLiteral("myini.ini")); }

QString text(const QString &key, const QString &fallback)
{
    return file().readString(Section, key, fallback);
}

bool yesNo(const QString &key, bool fallback) { return file().readBool(Section, key, fallback); }
bool setText(const QString &key, const QString &value) { return file().writeString(Section, key, value); }
bool setYesNo(const QString &key, bool value) { return file().writeBool(Section, key, value); }

QString shopName() { return text(QStringLiteral("店铺名称"), QString::fromUtf16(DefaultShopName)); }
QString slogan() { return text(QStringLiteral("广告语"), QStringLiteral("请修改滚动字幕")); }

QString defaultBackgroundPicture() { return ProgramFolder::filePath(QStringLiteral("image/001.bmp")); }

QString backgroundPicture()
{
    const QString stored = text(QStringLiteral("背景"), defaultBackgroundPicture());
    // A key that is present but empty also gives the default picture, as a missing key does.
    return stored.isEmpty() ? defaultBackgroundPicture() : stored;
}

bool openRemindersAtStart() { return yesNo(QStringLiteral("提醒"), true); }

} // namespace SettingsFile
