/*
 * Shows message, text-input and file dialogs, or, once a script is installed, shows none and
 * replays queued answers instead. The script is one process-wide state: install() empties it and
 * switches it on. The answer functions queue replies in the order prompts will ask, each prompt
 * appends what it would have shown to the record, and uninstall() drops queues and record
 * together. When a queue runs dry, the prompt falls back to the default answer given at that
 * function, so unscripted prompts never wait.
 */
#include "prompt.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QQueue>

namespace Prompt {
namespace {

struct ScriptState {
    bool installed = false;
    QQueue<Answer> answers;
    QQueue<std::optional<QString>> inputs;
    QQueue<std::optional<FileChoice>> files;
    QList<Shown> shown;
};

ScriptState &script()
{
    // A function-local static is built on first use, so the script state exists before any prompt
    // or install() runs.
    static ScriptState state;
    return state;
}

QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::Information: return QMessageBox::Information;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Error: return QMessageBox::Critical;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    // Icon::None maps to a box without an icon.
    return QMessageBox::NoIcon;
}

QStringList nameFilters(const QList<FileType> &types)
{
    QStringList filters;
    for (const FileType &type : types)
        filters << QStringLiteral("%1 (%2)").arg(type.name, type.pattern);
    return filters;
}

std::optional<FileChoice> scriptedFile(Shown::Kind kind, const FileRequest &request)
{
    Shown shown;
    shown.kind = kind;
    shown.caption = request.caption;
    shown.file = request;
    script().shown << shown;
    // An empty file queue answers as a cancelled dialog.
    return script().files.isEmpty() ? std::nullopt : script().files.dequeue();
}

std::optional<FileChoice> fileDialog(QWidget *parent, const FileRequest &request,
                                     QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, request.caption);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // confirmOverwrite is inverted here because the Qt option turns the confirmation off.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.setSizeGripEnabled(true);
    const QStringList filters = nameFilters(request.types);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // value() gives an empty text for a typeIndex outside the filter list.
        dialog.selectNameFilter(filters.value(request.typeIndex));
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // An accepted dialog with no selected file is treated as cancelled.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // A selected filter not found in the list gives -1, which is clamped to the first type.
    return FileChoice{dialog.selectedFiles().constFirst(),
                      qMax(0, int(filters.indexOf(dialog.selectedNameFilter())))};
}

} // namespace

Answer message(QWidget *parent, const QString &text, const QString &caption, Icon icon,
               Buttons buttons)
{
    if (script().installed) {
        script().shown << Shown{Shown::Kind::Message, text, caption, icon, buttons, {}, {}};
        if (!script().answers.isEmpty())
            return script().answers.dequeue();
        // With no queued answer, the affirmative button wins: Yes for a yes/no question, Ok
        // otherwise, including OkCancel.
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
    QMessageBox box(toQt(icon), caption, text, QMessageBox::NoButton, parent);
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Ok: return Answer::Ok;
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    // Every other result, including Cancel, answers Cancel.
    default: return Answer::Cancel;
    }
}

std::optional<QString> input(QWidget *parent, const QString &caption, const QString &label,
                             const QString &value)
{
    if (script().installed) {
        script().shown << Shown{Shown::Kind::Input, label, caption, Icon::None, Buttons::OkCancel,
                                value, {}};
        // An empty input queue counts as a cancelled dialog.
        return script().inputs.isEmpty() ? std::nullopt : script().inputs.dequeue();
    }
    bool ok = false;
    const QString text = QInputDialog::getText(parent, caption, label, QLineEdit::Normal, value, &ok);
    // Cancel yields no value, while OK on an empty field yields an empty string.
    return ok ? std::optional<QString>(text) : std::nullopt;
}

std::optional<FileChoice> saveFile(QWidget *parent, const FileRequest &request)
{
    if (script().installed)
        return scriptedFile(Shown::Kind::SaveFile, request);
    return fileDialog(parent, request, QFileDialog::AcceptSave);
}

std::optional<FileChoice> openFile(QWidget *parent, const FileRequest &request)
{
    if (script().installed)
        return scriptedFile(Shown::Kind::OpenFile, request);
    return fileDialog(parent, request, QFileDialog::AcceptOpen);
}

namespace Script {

void install()
{
    // Assigning a fresh state drops answers and records left from any earlier script.
    script() = ScriptState();
    script().installed = true;
}

void uninstall() { script() = ScriptState(); }
bool installed() { return script().installed; }
void answer(Answer answer) { script().answers.enqueue(answer); }
void answerInput(const std::optional<QString> &text) { script().inputs.enqueue(text); }
void answerFile(const std::optional<FileChoice> &choice) { script().files.enqueue(choice); }
QList<Shown> shown() { return script().shown; }

QStringList messages()
{
    QStringList texts;
    for (const Shown &shown : script().shown) {
        // Only message texts are listed; input, open and save requests are left out.
        if (shown.kind == Shown::Kind::Message)
            texts << shown.text;
    }
    return texts;
}

void clearShown() { script().shown.clear(); }

} // namespace Script
} // namespace Prompt
