/*
 * Shows an error that no window handles as an error prompt titled with the program's name, adding
 * a full stop when the text ends in a letter, digit or Han character.
 */
#include "generalerror.h"

#include "base/programtitle.h"
#include "prompt.h"

namespace GeneralError {

QString withFullStop(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    const QChar last = trimmed.back();
    const bool chinese = last.script() == QChar::Script_Han;
    // For example, "Disk full" becomes "Disk full." while "Disk full!" is left as it is; blank
    // text comes back empty.
    return (last.isLetterOrNumber() || chinese) ? trimmed + QLatin1Char('.') : trimmed;
}

void show(QWidget *parent, const QString &text)
{
    Prompt::message(parent, withFullStop(text), ProgramTitle::name(), Prompt::Icon::Error);
}

} // namespace GeneralError
