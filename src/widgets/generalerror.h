#pragma once
// How an error that no window handles is shown: its text, with a full stop added after a
// letter, digit or Chinese character, under the program's title with a stop icon.

#include <QString>

class QWidget;

namespace GeneralError {

QString withFullStop(const QString &text);
void show(QWidget *parent, const QString &text);

} // namespace GeneralError
