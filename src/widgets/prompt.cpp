/*
 * Puts every message box, text input and file dialog behind one function each. While a script is
 * installed no window opens: each call is recorded in the shown list and answered from queues that
 * were filled beforehand, with defaults once a queue is empty. Otherwise message and input build a
 * Qt dialog with only a close box, and the file calls use Qt's own file dialog with a proxy model
 * that rewrites the detail columns. Script::install and uninstall both reset all queues and
 * records; only install turns scripting on.
 */
#include "prompt.h"

#include "base/dateformat.h"
#include "formhelpers.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QQueue>
#include <QTreeView>

namespace Prompt {
namespace {

// The single shared script state; installed decides, in each public call, whether a real window is
// shown.
struct ScriptState {
    bool installed = false;
    QQueue<Answer> answers;
    QQueue<std::optional<QString>> inputs;
    QQueue<std::optional<FileChoice>> files;
    // Every prompt asked while scripted, in order, whether or not an answer was queued for it.
    QList<Shown> shown;
};

ScriptState &script()
{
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
    // An empty queue answers as a cancelled dialog would.
    return script().files.isEmpty() ? std::nullopt : script().files.dequeue();
}

// Qt's file list names a folder in English and dates and sizes in the desktop's language;
// the file dialogs show them in Chinese, dates in the program's date format.
class FileListTexts : public QIdentityProxyModel {
public:
    enum Column { Name, Size, Type, Modified };

    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role) const override
    {
        const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
        // The name column and every role other than display text pass through unchanged, as does
        // everything when the source is not a file-system model.
        if (role != Qt::DisplayRole || !files || index.column() == Name)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const bool folder = files->isDir(source);
        switch (index.column()) {
        case Size:
            // Folders show no size; files use the traditional 1024-based units with one decimal
            // place.
            return folder ? QString() : QLocale().formattedDataSize(files->size(source), 1,
                                                                    QLocale::DataSizeTraditionalFormat);
        case Type:
            return folder ? QStringLiteral("文件夹") : QIdentityProxyModel::data(index, role);
        case Modified: {
            const QDateTime modified = files->lastModified(source);
            return DateFormat::text(modified.date()) + QLatin1Char(' ')
                   + modified.time().toString(QStringLiteral("HH:mm"));
        }
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }
};

// The detail list's columns as wide as their texts; the name takes the rest.
void fitFileColumns(QFileDialog &dialog)
{
    // Looked up by object name inside Qt's own dialog; when it is not found, the columns keep
    // their default sizing.
    auto *list = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!list)
        return;
    QHeaderView *header = list->header();
    // Stretching of the last column is turned off so that the name, the first column, takes the
    // spare width instead.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(FileListTexts::Name, QHeaderView::Stretch);
    for (int column : {FileListTexts::Size, FileListTexts::Type, FileListTexts::Modified})
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

std::optional<FileChoice> fileDialog(QWidget *parent, const FileRequest &request,
                                     QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, request.caption);
    Form::closeBoxOnly(&dialog);
    // Qt's own dialog on every desktop, so that it speaks Chinese throughout.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setProxyModel(new FileListTexts(&dialog));
    dialog.setViewMode(QFileDialog::Detail);
    fitFileColumns(dialog);
    dialog.resize(860, 500);
    dialog.setAcceptMode(mode);
    // Saving may name a new file; opening accepts only an existing one.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile
                                                       : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    // The overwrite question is asked only when the request wants it.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    dialog.setSizeGripEnabled(true);
    const QStringList filters = nameFilters(request.types);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // value() gives an empty string for an index out of range, so such a typeIndex selects no
        // filter.
        dialog.selectNameFilter(filters.value(request.typeIndex));
    }
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // Cancelling and an empty selection both give no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return FileChoice{dialog.selectedFiles().constFirst(),
                      qMax(0, int(filters.indexOf(dialog.selectedNameFilter())))};
}

} // namespace

Answer message(QWidget *parent, const QString &text, const QString &caption, Icon icon,
               Buttons buttons)
{
    if (script().installed) {
        // Recorded before answering, so the text is kept even when no answer was queued.
        script().shown << Shown{Shown::Kind::Message, text, caption, icon, buttons, {}, {}};
        if (!script().answers.isEmpty())
            return script().answers.dequeue();
        // With no queued answer, a scripted message counts as accepted: Yes for a yes-or-no
        // question, Ok otherwise.
        return buttons == Buttons::YesNo ? Answer::Yes : Answer::Ok;
    }
    // Created without buttons; the switch below adds exactly the requested set.
    QMessageBox box(toQt(icon), caption, text, QMessageBox::NoButton, parent);
    Form::closeBoxOnly(&box);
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
    // Any result other than Ok, Yes or No counts as Cancel.
    default: return Answer::Cancel;
    }
}

std::optional<QString> input(QWidget *parent, const QString &caption, const QString &label,
                             const QString &value, const std::function<void(QLineEdit *)> &prepare)
{
    if (script().installed) {
        script().shown << Shown{Shown::Kind::Input, label, caption, Icon::None, Buttons::OkCancel,
                                value, {}};
        // An empty queue answers as if the clerk had cancelled.
        return script().inputs.isEmpty() ? std::nullopt : script().inputs.dequeue();
    }
    QInputDialog dialog(parent);
    Form::closeBoxOnly(&dialog);
    dialog.setWindowTitle(caption);
    dialog.setLabelText(label);
    dialog.setTextValue(value);
    if (prepare) {
        // prepare gets the dialog's line edit to adjust before the dialog opens; nothing is called
        // if no line edit is found.
        if (auto *edit = dialog.findChild<QLineEdit *>())
            prepare(edit);
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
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
    // Starts from empty queues and records, so answers left by an earlier script cannot carry
    // over.
    script() = ScriptState();
    script().installed = true;
}

// Also clears installed, so later calls show real windows again.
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
        if (shown.kind == Shown::Kind::Message)
            texts << shown.text;
    }
    return texts;
}

// Clears only the record; queued answers stay.
void clearShown() { script().shown.clear(); }

} // namespace Script
} // namespace Prompt
