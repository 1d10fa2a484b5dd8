#pragma once
// Every message box, input box and file dialog of the program goes through here, so
// that tests can answer them from a script and read back what was shown.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QLineEdit;
class QWidget;

namespace Prompt {

enum class Icon { None, Information, Warning, Error, Question };
enum class Buttons { Ok, OkCancel, YesNo };
enum class Answer { Ok, Cancel, Yes, No };

// One entry of a file dialog's type list, such as {"XLS", "*.XLS"}.
struct FileType {
    QString name;
    QString pattern;
};

struct FileRequest {
    QString caption;
    QList<FileType> types;
    int typeIndex = 0;        // preselected entry, 0-based
    QString fileName;         // proposed name or folder
    bool confirmOverwrite = true;
};

struct FileChoice {
    QString path;
    int typeIndex = 0;        // entry chosen, 0-based
};

Answer message(QWidget *parent, const QString &text, const QString &caption, Icon icon,
               Buttons buttons = Buttons::Ok);
// Empty when the operator cancels. `prepare`, when given, is handed the dialog's text box
// before it is shown (to mark what is typed, say).
std::optional<QString> input(QWidget *parent, const QString &caption, const QString &label,
                             const QString &value = QString(),
                             const std::function<void(QLineEdit *)> &prepare = {});
std::optional<FileChoice> saveFile(QWidget *parent, const FileRequest &request);
std::optional<FileChoice> openFile(QWidget *parent, const FileRequest &request);

// What a prompt showed, as recorded while a script is installed.
struct Shown {
    enum class Kind { Message, Input, SaveFile, OpenFile } kind = Kind::Message;
    QString text;      // message text or input label
    QString caption;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
    QString value;     // input: the proposed value
    FileRequest file;  // file dialogs: the request
};

// Test hook: while installed, no dialog is shown; queued answers are used in order and
// every prompt is recorded. A message without a queued answer gets Ok (or Yes), an input
// or file dialog without one is cancelled.
namespace Script {
void install();
void uninstall();
bool installed();
void answer(Answer answer);
void answerInput(const std::optional<QString> &text);
void answerFile(const std::optional<FileChoice> &choice);
QList<Shown> shown();
// The texts of the messages shown so far, in order.
QStringList messages();
void clearShown();
}

} // namespace Prompt
