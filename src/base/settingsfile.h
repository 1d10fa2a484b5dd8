#pragma once
// myini.ini beside the executable: the program's settings, all in the section 程序参数.
// Read on every access; nothing is cached.

#include <QString>

namespace SettingsFile {

QString path();

QString text(const QString &key, const QString &fallback = QString());
bool yesNo(const QString &key, bool fallback);
bool setText(const QString &key, const QString &value);
bool setYesNo(const QString &key, bool value);

// The values start-up reads, with its defaults.
inline constexpr char16_t DefaultShopName[] = u"Vesmar手机厂";
QString shopName();
QString slogan();
// The background picture; an empty stored value gives the default picture.
QString backgroundPicture();
QString defaultBackgroundPicture();
bool openRemindersAtStart();

} // namespace SettingsFile
