/*
 * Books phones in from an Excel sheet in two stages. First the workbook is read and checked under
 * a progress dialog, and the clerk confirms any wrong IMEI serials. Then the rows are stored under
 * the operator's number under a second progress dialog. Tdaoru builds the form, resets the path
 * and sheet name on each showing, and runs both stages in order in startImport. Any Failure
 * becomes an error message, and the dialog is accepted only after the success message.
 * StageProgress ties each stage's progress callback to a dialog that lives only as long as that
 * stage's scope.
 */
#include "daorufrm.h"

#include "base/failure.h"
#include "records/store/importstore.h"
#include "widgets/generalerror.h"
#include "widgets/formhelpers.h"
#include "widgets/imeimark.h"
#include "widgets/prompt.h"
#include "widgets/taskprogress.h"

#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

namespace {

// The sheet name the form offers on each showing, and the one it falls back to when the field is
// left empty.
const QString defaultSheet = QStringLiteral("sheet1");

// The progress of one stage of an import, reading or writing: its dialog is made at the
// stage's first report, once the number of rows is known, and goes with the stage.
class StageProgress {
public:
    StageProgress(QWidget *parent, const QString &label) : m_parent(parent), m_label(label) {}

    // The callback captures this, so the StageProgress must stay alive while the store may call
    // it; startImport keeps each one in a block around its single store call.
    ImportStore::Progress report()
    {
        return [this](qint64 done, qint64 total) {
            // Created lazily at the first report, because only then is `total` known; later
            // reports reuse the same dialog and their total is ignored.
            if (!m_dialog)
                m_dialog = std::make_unique<TaskProgress>(m_parent, m_label, total);
            return m_dialog->update(done);
        };
    }

private:
    QWidget *m_parent;
    QString m_label;
    // Owned here, so the stage's dialog is destroyed when its StageProgress goes out of scope at
    // the end of the stage's block.
    std::unique_ptr<TaskProgress> m_dialog;
};

// The program's success text, then how many phones were booked in and under which numbers.
QString successText(const ImportStore::Booked &booked)
{
    // Count 1 adds one number, more than 1 adds the first and last numbers joined by 至, and 0 adds
    // none, so only the total and the full stop follow.
    QString text = QStringLiteral("从EXCEL批量导入接机记录成功!\n共导入 %1 台").arg(booked.count);
    if (booked.count == 1)
        text += QStringLiteral("，编号 %1").arg(booked.first);
    else if (booked.count > 1)
        text += QStringLiteral("，编号 %1 至 %2").arg(booked.first, booked.last);
    return text + QStringLiteral("。");
}

} // namespace

Tdaoru::Tdaoru(const QString &operatorNumber, QWidget *parent)
    : EntryDialog(parent),
      m_operator(operatorNumber),
      m_path(new QLineEdit(this)),
      m_sheet(new QLineEdit(this)),
      m_browse(new QToolButton(this)),
      m_import(new QPushButton(QStringLiteral("开始导入"), this)),
      m_quit(new QPushButton(QStringLiteral("退出"), this))
{
    setObjectName(QStringLiteral("daoru"));
    setWindowTitle(QStringLiteral("导入接机记录"));

    m_path->setObjectName(QStringLiteral("Edit2"));
    m_sheet->setObjectName(QStringLiteral("Edit1"));
    m_browse->setObjectName(QStringLiteral("SpeedButton1"));
    m_browse->setText(QStringLiteral("..."));
    m_browse->setAccessibleName(QStringLiteral("选择EXCEL文件"));
    m_import->setObjectName(QStringLiteral("BitBtn1"));
    m_quit->setObjectName(QStringLiteral("BitBtn2"));

    Form::stack(this, {createExplanation(), createFileBox(), Form::buttonRow({m_import, m_quit})});
    setMinimumWidth(520);

    connect(m_browse, &QToolButton::clicked, this, &Tdaoru::browse);
    connect(m_import, &QPushButton::clicked, this, &Tdaoru::startImport);
    // 退出 rejects with nothing read or written.
    connect(m_quit, &QPushButton::clicked, this, &QDialog::reject);
}

QWidget *Tdaoru::createExplanation()
{
    auto *box = new QGroupBox(QStringLiteral("说明"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    auto *text = new QLabel(QStringLiteral("  1、可以从EXCEL文件中批量导入接机记录。\n"
                                           "  2、EXCEL文件的格式请严格按照软件安装目录下的“接机记录.xls”文件的格式编辑，\n"
                                           "否则格式不正确，无法导入。"),
                            box);
    text->setObjectName(QStringLiteral("Label1"));
    text->setStyleSheet(QStringLiteral("color: red;"));
    Form::stack(box, {text});
    return box;
}

QWidget *Tdaoru::createFileBox()
{
    auto *box = new QGroupBox(QStringLiteral("选择EXCEL文件"), this);
    box->setObjectName(QStringLiteral("GroupBox2"));
    auto *pathRow = new QHBoxLayout;
    pathRow->addWidget(m_path);
    pathRow->addWidget(m_browse);
    auto *form = new QFormLayout(box);
    form->addRow(Form::captionFor(m_path, QStringLiteral("文件路径")), pathRow);
    form->addRow(Form::captionFor(m_sheet, QStringLiteral("工作表名称")), m_sheet);
    return box;
}

void Tdaoru::showEvent(QShowEvent *event)
{
    // Each showing starts from an empty path and the default sheet, so a dialog shown again does
    // not keep the last file.
    EntryDialog::showEvent(event);
    Form::centreOnScreen(this);
    m_path->clear();
    m_sheet->setText(defaultSheet);
    m_path->setFocus();
}

void Tdaoru::browse()
{
    Prompt::FileRequest request;
    request.caption = QStringLiteral("请选择相应的Excel文件");
    request.types = {{QStringLiteral("Excel"), QStringLiteral("*.xls")}};
    // Cancelling the picker leaves the current path as it was; a chosen path is shown with the
    // platform's separators.
    if (const auto choice = Prompt::openFile(this, request))
        m_path->setText(QDir::toNativeSeparators(choice->path));
}

void Tdaoru::startImport()
{
    const QString path = m_path->text().trimmed();
    // Only an empty path is refused here; whether the file can be read as a workbook is left to
    // the reading stage.
    if (path.isEmpty()) {
        Prompt::message(this, QStringLiteral("请正确选择相关EXCEL文件的路径！"), QStringLiteral("警告"),
                        Prompt::Icon::Warning);
        m_path->setFocus();
        return;
    }
    // An emptied sheet name is written back as sheet1, so the field shows which sheet is read.
    if (m_sheet->text().isEmpty())
        m_sheet->setText(defaultSheet);

    try {
        std::optional<ImportStore::Workbook> workbook;
        {
            // The block closes the reading dialog before the confirmation below is asked.
            StageProgress reading(this, QStringLiteral("正在检查工作表..."));
            workbook = ImportStore::Workbook::read(path, m_sheet->text(), reading.report());
        }
        // Asked with no dialog of progress open and nothing written yet.
        if (!workbook || !ImeiMark::confirm(this, workbook->wrongSerials(), QStringLiteral("确实要导入吗？")))
            return;
        std::optional<ImportStore::Booked> booked;
        {
            // Writing gets a dialog of its own, sized by the total of its own first report.
            StageProgress writing(this, QStringLiteral("正在导入接机记录..."));
            booked = workbook->store(m_operator, writing.report());
        }
        // An empty result returns without any message and without accepting, so the dialog stays
        // open.
        if (!booked)
            return;
        Prompt::message(this, successText(*booked), QStringLiteral("提示"), Prompt::Icon::Information);
    } catch (const Failure &failure) {
        // A Failure from either reading or storing is shown, and the dialog stays open for another
        // try.
        GeneralError::show(this, failure.message());
        return;
    }
    // Reached only after a stored batch and its success message.
    accept();
}
