#pragma once
// The operating system gives the reason a file could not be written or read in English
// (QFile::errorString, strerror: "No space left on device"), and so does SQLite for the
// files it writes. A message shows such a reason in Chinese with the original beside it:
// the clerk understands it, and whoever helps can still look the original up.

#include <QString>

namespace OsReason {

// `text` with every reason it holds that is known here turned into "磁盘空间已满（No space
// left on device）"; other texts are left as they are, and a text already explained stays
// unchanged.
QString explained(const QString &text);

} // namespace OsReason
