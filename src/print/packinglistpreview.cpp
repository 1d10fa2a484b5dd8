/*
 * Builds the modal preview window of a packing list around one high-resolution QPrinter that the
 * preview widget, the print dialog, page setup, 查找 and 保存为PDF all share, so a layout chosen in
 * page setup also governs printing, the pages searched and the PDF file. The preview widget asks
 * for its pages through paintRequested, and each repaint runs PackingListReport::paint with the
 * current search text and keeps the marks it returns. Every tool bar command is an action made by
 * addCommand and named for tests and screen readers. The static preview() either runs the window
 * modally or, while the PreviewScript hook is installed, records the list and hands a window that
 * is never shown to the test's step.
 */
#include "packinglistpreview.h"

#include "base/osreason.h"
#include "widgets/prompt.h"

#include <QAction>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace PreviewScript {
namespace {

// The test hook's state: installed switches preview() to scripted mode, step is run on each
// scripted window, and shown collects every list given to preview() in order.
struct State {
    bool installed = false;
    std::function<void(PackingListPreview &)> step;
    QList<PackingList> shown;
};

// A function-local static, so it exists from first use and lives until the program ends; install
// and uninstall only overwrite it.
State &state()
{
    static State current;
    return current;
}

} // namespace

// install also empties step and shown, so each install starts with nothing recorded; uninstall
// returns to the default, not installed.
void install() { state() = State{true, {}, {}}; }
void uninstall() { state() = State(); }
bool installed() { return state().installed; }
void setStep(std::function<void(PackingListPreview &)> step) { state().step = std::move(step); }
QList<PackingList> shown() { return state().shown; }

} // namespace PreviewScript

namespace {

const QString caption = QStringLiteral("提示");
const Prompt::FileType listFileType{QStringLiteral("装箱单文件"), QStringLiteral("*.zxd")};

// Adds ".suffix" unless the path already ends with it, in any letter case: with "pdf", "a.PDF"
// stays as it is, "a" becomes "a.pdf" and "a.txt" becomes "a.txt.pdf".
QString withSuffix(const QString &path, const QString &suffix)
{
    return path.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive) ? path : path + QLatin1Char('.') + suffix;
}

std::optional<QString> askSavePath(QWidget *parent, const QString &title, const Prompt::FileType &type,
                                   const QString &name)
{
    Prompt::FileRequest request;
    request.caption = title;
    request.types = {type};
    request.fileName = name;
    const std::optional<Prompt::FileChoice> choice = Prompt::saveFile(parent, request);
    if (!choice)
        return std::nullopt;
    // mid(2) drops the "*." of the pattern, so "*.zxd" gives the suffix "zxd".
    return withSuffix(choice->path, type.pattern.mid(2));
}

QString pageNumberText(int page, int pages)
{
    return QStringLiteral(" 第 %1 页，共 %2 页 ").arg(page).arg(pages);
}

// A failed write's error text goes through OsReason::explained before it is shown.
void reportSaved(QWidget *parent, bool written, const QString &error)
{
    if (written)
        Prompt::message(parent, QStringLiteral("保存成功！"), caption, Prompt::Icon::Information);
    else
        Prompt::message(parent, OsReason::explained(error), QStringLiteral("错误"), Prompt::Icon::Error);
}

// Returns nothing both when the dialog is cancelled and when loading fails; only a failed load
// shows a message.
std::optional<PackingList> askSavedList(QWidget *parent)
{
    Prompt::FileRequest request;
    request.caption = QStringLiteral("打开保存的装箱单");
    request.types = {listFileType};
    const std::optional<Prompt::FileChoice> choice = Prompt::openFile(parent, request);
    if (!choice)
        return std::nullopt;
    QString error;
    std::optional<PackingList> list = PackingListReport::load(choice->path, &error);
    if (!list)
        Prompt::message(parent, OsReason::explained(error), QStringLiteral("错误"), Prompt::Icon::Error);
    return list;
}

} // namespace

PackingListPreview::PackingListPreview(const PackingList &list, QWidget *parent)
    : QDialog(parent),
      m_list(list),
      m_printer(QPrinter::HighResolution),
      m_view(nullptr),
      m_bar(new QToolBar(this)),
      m_pageNumber(new QLabel(this))
{
    setObjectName(QStringLiteral("PackingListPreview"));
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    m_printer.setPageLayout(PackingListReport::defaultPageLayout());
    m_printer.setDocName(list.title);
    // The printer gets its layout and document name before the preview widget is built on it, so
    // the first paint already uses A4 with 15 mm margins.
    m_view = new QPrintPreviewWidget(&m_printer, this);
    m_view->setObjectName(QStringLiteral("PreviewView"));
    m_view->setAccessibleName(QStringLiteral("装箱单预览"));
    // Each repaint paints with the current search text and replaces m_marks, so marks() always
    // tells what the latest paint highlighted.
    connect(m_view, &QPrintPreviewWidget::paintRequested, this,
            [this](QPrinter *printer) { m_marks = PackingListReport::paint(m_list, printer, m_marked); });
    // Keeps the page label current after every repaint and change of page or zoom.
    connect(m_view, &QPrintPreviewWidget::previewChanged, this, &PackingListPreview::showPageNumber);

    QToolBar *bar = m_bar;
    bar->setObjectName(QStringLiteral("PreviewToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    addCommand(bar, QStringLiteral("ZoomIn"), QStringLiteral("放大"), QKeySequence::ZoomIn, [this] { m_view->zoomIn(); });
    addCommand(bar, QStringLiteral("ZoomOut"), QStringLiteral("缩小"), QKeySequence::ZoomOut, [this] { m_view->zoomOut(); });
    addCommand(bar, QStringLiteral("ActualSize"), QStringLiteral("100%"), QKeySequence(), [this] {
        m_view->setZoomMode(QPrintPreviewWidget::CustomZoom);
        m_view->setZoomFactor(1.0);
    });
    addCommand(bar, QStringLiteral("FitWidth"), QStringLiteral("页宽"), QKeySequence(), [this] { m_view->fitToWidth(); });
    addCommand(bar, QStringLiteral("FitPage"), QStringLiteral("整页"), QKeySequence(), [this] { m_view->fitInView(); });
    bar->addSeparator();
    // The preview widget counts pages from 1, unlike PackingListReport's 0-based pages.
    addCommand(bar, QStringLiteral("FirstPage"), QStringLiteral("首页"), QKeySequence(Qt::Key_Home),
               [this] { m_view->setCurrentPage(1); });
    addCommand(bar, QStringLiteral("PreviousPage"), QStringLiteral("上一页"), QKeySequence(Qt::Key_PageUp),
               [this] { m_view->setCurrentPage(m_view->currentPage() - 1); });
    m_pageNumber->setObjectName(QStringLiteral("PageNumber"));
    // As wide as the longest list needs from the start, so that the tool bar keeps its width.
    m_pageNumber->setMinimumWidth(m_pageNumber->fontMetrics().horizontalAdvance(pageNumberText(888, 888)));
    bar->addWidget(m_pageNumber);
    addCommand(bar, QStringLiteral("NextPage"), QStringLiteral("下一页"), QKeySequence(Qt::Key_PageDown),
               [this] { m_view->setCurrentPage(m_view->currentPage() + 1); });
    addCommand(bar, QStringLiteral("LastPage"), QStringLiteral("末页"), QKeySequence(Qt::Key_End),
               [this] { m_view->setCurrentPage(m_view->pageCount()); });
    bar->addSeparator();
    addCommand(bar, QStringLiteral("Print"), QStringLiteral("打印"), QKeySequence::Print, [this] { print(); });
    addCommand(bar, QStringLiteral("PageSetup"), QStringLiteral("页面设置"), QKeySequence(), [this] { pageSetup(); });
    addCommand(bar, QStringLiteral("Find"), QStringLiteral("查找"), QKeySequence::Find, [this] { find(); });
    bar->addSeparator();
    addCommand(bar, QStringLiteral("SavePdf"), QStringLiteral("保存为PDF"), QKeySequence(), [this] { savePdf(); });
    addCommand(bar, QStringLiteral("SaveWorkbook"), QStringLiteral("保存为Excel"), QKeySequence(),
               [this] { saveWorkbook(); });
    addCommand(bar, QStringLiteral("SaveFile"), QStringLiteral("保存装箱单"), QKeySequence::Save, [this] { saveFile(); });
    addCommand(bar, QStringLiteral("OpenFile"), QStringLiteral("打开装箱单"), QKeySequence::Open, [this] { openFile(); });
    bar->addSeparator();
    addCommand(bar, QStringLiteral("ClosePreview"), QStringLiteral("关闭"), QKeySequence(Qt::Key_Escape),
               [this] { close(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_view, 1);

    // The button that shows the commands a narrow window has no room for.
    if (auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_toolbar_ext_button"))) {
        more->setAccessibleName(QStringLiteral("更多命令"));
        more->setToolTip(QStringLiteral("更多命令"));
    }

    // Opens at actual size, 100%, rather than fitted to the window.
    m_view->setZoomMode(QPrintPreviewWidget::CustomZoom);
    m_view->setZoomFactor(1.0);
    const QScreen *current = screen();
    // A window without a screen is sized as for a free area of 1366×728.
    resize(sizeFor(current ? current->availableGeometry().size() : QSize(1366, 728)));
}

QSize PackingListPreview::sizeFor(const QSize &available) const
{
    const int frame = 16;  // the window frame's sides, which the size leaves out
    // Measured with the style's fonts and margins, which a window gets when first shown.
    m_bar->ensurePolished();
    // At least 1000 wide, wider when the tool bar needs it, and 700 tall, then cut to the free
    // area less the frame: a free area of 1366×728 allows up to 1350×696, so a bar that fits in
    // 1000 gives 1000×696.
    const QSize wanted(std::max(1000, m_bar->sizeHint().width() + frame), 700);
    return wanted.boundedTo(available - QSize(frame, 2 * frame));
}

PackingListPreview::~PackingListPreview() = default;

void PackingListPreview::addCommand(QToolBar *bar, const QString &name, const QString &text,
                                    const QKeySequence &keys, const std::function<void()> &run)
{
    // The action belongs to the window, which also owns the copy of run held by the connection.
    auto *action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcut(keys);
    connect(action, &QAction::triggered, this, run);
    bar->addAction(action);
    // The button stands for the command by name, for tests and screen readers.
    if (QWidget *button = bar->widgetForAction(action)) {
        button->setObjectName(name);
        button->setAccessibleName(text);
    }
}

void PackingListPreview::preview(QWidget *parent, const PackingList &list)
{
    // In scripted mode the window is painted with updatePreview before the step runs, because a
    // window that is never shown would otherwise have no pages or marks; without a step no window
    // is built, and the window is destroyed when the step returns.
    if (PreviewScript::installed()) {
        PreviewScript::state().shown << list;
        if (PreviewScript::state().step) {
            PackingListPreview window(list, parent);
            window.m_view->updatePreview();
            PreviewScript::state().step(window);
        }
        return;
    }
    PackingListPreview window(list, parent);
    // Opens maximized, and exec blocks until the window is closed.
    window.setWindowState(Qt::WindowMaximized);
    window.exec();
}

void PackingListPreview::openSaved(QWidget *parent)
{
    if (const std::optional<PackingList> list = askSavedList(parent))
        preview(parent, *list);
}

void PackingListPreview::setPackingList(const PackingList &list)
{
    m_list = list;
    // A new list drops the last search text, so no old highlight carries over; the view repaints
    // and returns to its first page.
    m_marked.clear();
    m_printer.setDocName(list.title);
    m_view->updatePreview();
    m_view->setCurrentPage(1);
}

void PackingListPreview::showPageNumber()
{
    m_pageNumber->setText(pageNumberText(m_view->currentPage(), m_view->pageCount()));
}

void PackingListPreview::print()
{
    // Without a printer the dialog still offers printing to a PDF file.
    QPrintDialog dialog(&m_printer, this);
    // The printout is painted without a search text, so no highlight reaches paper, and its marks
    // are not kept.
    if (dialog.exec() == QDialog::Accepted)
        PackingListReport::paint(m_list, &m_printer);
}

void PackingListPreview::pageSetup()
{
    QPageSetupDialog dialog(&m_printer, this);
    // Page setup changes the shared printer's layout; the repaint makes the preview follow it, and
    // find and 保存为PDF use it too.
    if (dialog.exec() == QDialog::Accepted)
        m_view->updatePreview();
}

void PackingListPreview::find()
{
    const std::optional<QString> text =
        Prompt::input(this, QStringLiteral("查找"), QStringLiteral("请输入要查找的文字："));
    // A cancelled or empty input leaves the search and the marks as they were.
    if (!text || text->isEmpty())
        return;
    // Pages are counted with the printer's current layout, so the page found is the page the
    // preview shows; findPage is 0-based, hence the +1 below.
    const int page = PackingListReport::findPage(m_list, PackingListReport::pages(m_list, &m_printer), *text);
    // What was found is marked on every page; a text not found leaves nothing marked.
    m_marked = page < 0 ? QString() : *text;
    // Repainting also when nothing is found removes the highlights of an earlier search.
    m_view->updatePreview();
    if (page < 0) {
        Prompt::message(this, QStringLiteral("没有找到“%1”！").arg(*text), caption, Prompt::Icon::Information);
        return;
    }
    m_view->setCurrentPage(page + 1);
}

void PackingListPreview::savePdf()
{
    const std::optional<QString> path = askSavePath(this, QStringLiteral("保存为PDF文件"),
                                                    {QStringLiteral("PDF文件"), QStringLiteral("*.pdf")}, m_list.title);
    if (!path)
        return;
    QString error;
    // The PDF takes the printer's current layout, so it matches the preview; the workbook below
    // has no page layout.
    reportSaved(this, PackingListReport::writePdf(m_list, *path, &error, m_printer.pageLayout()), error);
}

void PackingListPreview::saveWorkbook()
{
    const std::optional<QString> path = askSavePath(this, QStringLiteral("保存为Excel文件"),
                                                    {QStringLiteral("XLS"), QStringLiteral("*.xls")}, m_list.title);
    if (!path)
        return;
    QString error;
    reportSaved(this, PackingListReport::writeWorkbook(m_list, *path, &error), error);
}

void PackingListPreview::saveFile()
{
    const std::optional<QString> path = askSavePath(this, QStringLiteral("保存装箱单"), listFileType, m_list.title);
    if (!path)
        return;
    QString error;
    reportSaved(this, PackingListReport::save(m_list, *path, &error), error);
}

void PackingListPreview::openFile()
{
    // A list read from a file replaces the one shown, in this same window.
    if (const std::optional<PackingList> list = askSavedList(this))
        setPackingList(*list);
}
