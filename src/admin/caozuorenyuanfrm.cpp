/*
 * Manages operators and their permissions on two tabs. The first tab lists operators from
 * OperatorStore in a grid, with add and delete buttons and a line naming who is signed in at each
 * desk. The second tab shows one check box per permission name for the operator picked in an
 * editable combo box. Both tabs are refilled on the first show and each time the second tab is
 * chosen, and the add dialog's operatorAdded signal reloads the grid. m_savedTicks holds the ticks
 * as last loaded or saved, and closeEvent compares the current ticks with it to decide whether to
 * ask before closing.
 */
#include "caozuorenyuanfrm.h"

#include "admin/store/operatorstore.h"
#include "xincaozuofrm.h"
#include "core/permissions.h"
#include "grid/datagrid.h"
#include "base/failure.h"
#include "widgets/formhelpers.h"
#include "widgets/prompt.h"
#include "widgets/unsavedwork.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString Caption = QStringLiteral("提示");
const QString SelectAll = QStringLiteral("全选");
const QString ClearAll = QStringLiteral("全清");

// The strings are the query's field names. Every column is centred, and the "操作员" field gets the
// heading "操作员编号".
QList<GridColumn> listColumns()
{
    const auto centred = [](const char *field) {
        return GridColumn(QString::fromUtf8(field)).aligned(Qt::AlignCenter);
    };
    return {centred("操作员").titled(QStringLiteral("操作员编号")), centred("姓名"), centred("密码")};
}

} // namespace

// The add dialog is held by m_dialog rather than parented to this widget. It is built once and
// reused for each "新增操作员".
Tcaozuorenyuan::Tcaozuorenyuan(QWidget *parent)
    : QWidget(parent),
      m_tabs(new QTabWidget(this)),
      m_list(new DataGrid(this)),
      m_signedIn(new QLabel(this)),
      m_operator(new QComboBox(this)),
      m_toggleAll(new QPushButton(SelectAll, this)),
      m_dialog(std::make_unique<Txincaozuo>())
{
    setObjectName(QStringLiteral("caozuorenyuan"));
    setWindowTitle(QStringLiteral("操作人员设置"));
    setWindowFlags(windowFlags() & ~Qt::WindowMaximizeButtonHint);
    m_tabs->setObjectName(QStringLiteral("PageControl1"));
    m_tabs->setAccessibleName(QStringLiteral("操作人员设置"));
    m_tabs->addTab(createOperatorTab(), QStringLiteral("操作人员管理"));
    m_tabs->addTab(createPermissionTab(), QStringLiteral("权限管理"));
    Form::stack(this, {m_tabs});
    resize(640, 480);

    // Index 1 is the permission tab. Choosing it refills the combo box, the grid and the signed-in
    // line; see tabChosen.
    connect(m_tabs, &QTabWidget::currentChanged, this, &Tcaozuorenyuan::tabChosen);
    // Each edit of the combo box text, typed or chosen, reloads the ticks for that text. An
    // unknown number just gets whatever OperatorStore::granted returns for it.
    connect(m_operator, &QComboBox::editTextChanged, this, &Tcaozuorenyuan::loadPermissions);
    connect(m_dialog.get(), &Txincaozuo::operatorAdded, this, &Tcaozuorenyuan::reloadList);
}

Tcaozuorenyuan::~Tcaozuorenyuan() = default;

QWidget *Tcaozuorenyuan::createOperatorTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet1"));

    auto *actions = new QGroupBox(QStringLiteral("操作导航"), tab);
    auto *toolBar = new QToolBar(actions);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Each entry pairs an object name and caption with the member the button calls, so both
    // buttons are built and connected by the same loop.
    const struct {
        const char *name;
        const char *caption;
        void (Tcaozuorenyuan::*slot)();
    } buttons[] = {
        {"BtnNew", "新增操作员", &Tcaozuorenyuan::newOperator},
        {"BtnDelete", "删除操作员", &Tcaozuorenyuan::deleteOperator},
    };
    for (const auto &entry : buttons) {
        auto *button = new QPushButton(QString::fromUtf8(entry.caption), toolBar);
        button->setObjectName(QString::fromLatin1(entry.name));
        connect(button, &QPushButton::clicked, this, entry.slot);
        toolBar->addWidget(button);
    }
    auto *exit = new QPushButton(QStringLiteral("退出"), toolBar);
    exit->setObjectName(QStringLiteral("BtnExit"));
    connect(exit, &QPushButton::clicked, this, [this] { Form::closeWithFrame(this); });
    toolBar->addWidget(exit);
    auto *actionsLayout = new QHBoxLayout(actions);
    actionsLayout->addWidget(toolBar);

    auto *listFrame = new QGroupBox(QStringLiteral("操作人员列表"), tab);
    m_list->setObjectName(QStringLiteral("DBGridEh1"));
    m_list->setAccessibleName(QStringLiteral("操作人员列表"));
    m_list->view()->setObjectName(QStringLiteral("DBGridEh1View"));
    m_list->setColumns(listColumns());
    m_list->view()->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    Form::stack(listFrame, {m_list});

    // Word wrap lets a long list of desks run onto several lines instead of widening the window.
    m_signedIn->setObjectName(QStringLiteral("SignedInDesks"));
    m_signedIn->setWordWrap(true);

    auto *layout = new QVBoxLayout(tab);
    layout->addWidget(actions);
    layout->addWidget(m_signedIn);
    layout->addWidget(listFrame, 1);
    return tab;
}

QWidget *Tcaozuorenyuan::createPermissionTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("TabSheet2"));

    m_operator->setObjectName(QStringLiteral("ComboBox1"));
    m_operator->setEditable(true);
    m_operator->setInsertPolicy(QComboBox::NoInsert);
    m_operator->setMinimumWidth(160);
    auto *chooser = new QHBoxLayout;
    chooser->addWidget(Form::captionFor(m_operator, QStringLiteral("选择要浏览权限的用户名"), tab));
    chooser->addWidget(m_operator);
    chooser->addStretch();

    // The captions are the permission names the login looks for, in their order.
    auto *permissions = new QGroupBox(QStringLiteral("权限列表"), tab);
    auto *grid = new QGridLayout(permissions);
    const QStringList names = Permissions::names();
    // Three boxes per row, in the order the names come. For example, with 14 names the last box (i
    // = 13) lands at row 4, column 1.
    for (int i = 0; i < names.size(); ++i) {
        auto *box = new QCheckBox(names.at(i), permissions);
        box->setObjectName(QStringLiteral("CheckBox%1").arg(i + 1));
        grid->addWidget(box, i / 3, i % 3);
        m_boxes << box;
    }
    m_toggleAll->setObjectName(QStringLiteral("Button1"));
    // rowCount() is one past the last box row (5 in the 14-name case), so the toggle button gets a
    // row of its own in the right-hand column.
    grid->addWidget(m_toggleAll, grid->rowCount(), 2, Qt::AlignRight);
    connect(m_toggleAll, &QPushButton::clicked, this, &Tcaozuorenyuan::toggleAll);

    auto *save = new QPushButton(QStringLiteral("确认修改"), tab);
    save->setObjectName(QStringLiteral("BitBtn2"));
    auto *exit = new QPushButton(QStringLiteral("退出"), tab);
    exit->setObjectName(QStringLiteral("BitBtn1"));
    connect(save, &QPushButton::clicked, this, &Tcaozuorenyuan::savePermissions);
    connect(exit, &QPushButton::clicked, this, [this] { Form::closeWithFrame(this); });
    auto *buttons = Form::buttonRow({save, exit});

    auto *layout = new QVBoxLayout(tab);
    layout->addLayout(chooser);
    layout->addWidget(permissions);
    layout->addStretch();
    layout->addLayout(buttons);
    return tab;
}

void Tcaozuorenyuan::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The data is loaded only on the first show; later shows keep what is on screen.
    if (m_shown)
        return;
    m_shown = true;
    // Blocking the tab signals stops setCurrentIndex from calling tabChosen, which would load
    // everything a second time.
    const QSignalBlocker blocker(m_tabs);
    m_tabs->setCurrentIndex(0);
    fillOperatorBox();
    reloadList();
    showSignedIn();
}

// Lists the operators afresh and shows the first one's permissions.
void Tcaozuorenyuan::fillOperatorBox()
{
    {
        // Blocked so that clear, addItems and setCurrentIndex do not each trigger loadPermissions
        // through editTextChanged. It is called once, after the block ends.
        const QSignalBlocker blocker(m_operator);
        m_operator->clear();
        m_operator->addItems(OperatorStore::numbers());
        // An empty list leaves no current item, and loadPermissions then asks for the empty
        // number.
        m_operator->setCurrentIndex(m_operator->count() > 0 ? 0 : -1);
    }
    loadPermissions();
}

void Tcaozuorenyuan::reloadList()
{
    const OperatorStore::ListQuery query = OperatorStore::list();
    m_list->setQuery(query.statement, query.values);
}

void Tcaozuorenyuan::showSignedIn()
{
    QStringList desks;
    try {
        // Example: desk "2" with operator "0001" gives "服务台 2（操作员 0001）"; a desk with no operator
        // number gives "服务台 2（未登录）". Entries are joined with "、".
        for (const DeskSession &desk : OperatorStore::signedIn()) {
            desks << QStringLiteral("服务台 %1（%2）")
                         .arg(desk.desk, desk.operatorNumber.isEmpty() ? QStringLiteral("未登录")
                                                                       : QStringLiteral("操作员 ") + desk.operatorNumber);
        }
    } catch (const Failure &error) {
        // A store failure puts its message in the label in place of the desk list, so the window
        // still opens.
        desks << error.message();
    }
    m_signedIn->setText(QStringLiteral("当前登录：") + desks.join(QStringLiteral("、")));
    m_signedIn->setAccessibleName(m_signedIn->text());
}

void Tcaozuorenyuan::tabChosen(int index)
{
    if (index != 1)
        return;
    fillOperatorBox();
    reloadList();
    showSignedIn();
}

void Tcaozuorenyuan::loadPermissions()
{
    // A box is ticked only when its caption is among the granted names, so every box is set each
    // time, not just added to.
    const QStringList held = OperatorStore::granted(m_operator->currentText());
    for (QCheckBox *box : std::as_const(m_boxes))
        box->setChecked(held.contains(box->text()));
    // The snapshot is taken after the boxes are set. Its order is the boxes' order, the same order
    // ticked() builds, so an unchanged form compares equal.
    m_savedTicks = ticked();
}

QStringList Tcaozuorenyuan::ticked() const
{
    QStringList names;
    for (QCheckBox *box : m_boxes) {
        if (box->isChecked())
            names << box->text();
    }
    return names;
}

void Tcaozuorenyuan::closeEvent(QCloseEvent *event)
{
    // No reason is passed when the ticks equal the last loaded or saved set; otherwise the reason
    // text is handed to UnsavedWork::mayClose.
    if (UnsavedWork::mayClose(this, event, ticked() == m_savedTicks ? QString() : QStringLiteral("修改的权限还没有保存")))
        QWidget::closeEvent(event);
}

void Tcaozuorenyuan::toggleAll()
{
    // The button's caption is the state: "全选" ticks all boxes and switches to "全清", and the
    // reverse.
    const bool tick = m_toggleAll->text() == SelectAll;
    m_toggleAll->setText(tick ? ClearAll : SelectAll);
    for (QCheckBox *box : std::as_const(m_boxes))
        box->setChecked(tick);
}

void Tcaozuorenyuan::savePermissions()
{
    const QString number = m_operator->currentText();
    if (number.isEmpty()) {
        Prompt::message(this, QStringLiteral("请先选择要修改权限的操作员！"), Caption, Prompt::Icon::Error);
        return;
    }
    const QStringList names = ticked();
    try {
        // A Refusal from the store is shown to the user, and the saved snapshot stays as it was,
        // so closing still warns.
        OperatorStore::setPermissions(number, names);
    } catch (const Refusal &refusal) {
        Prompt::message(this, refusal.message(), Caption, Prompt::Icon::Error);
        return;
    }
    m_savedTicks = names;
    Prompt::message(this, QStringLiteral("权限修改成功！"), Caption, Prompt::Icon::Information);
}

void Tcaozuorenyuan::newOperator() { m_dialog->exec(); }

void Tcaozuorenyuan::deleteOperator()
{
    const int row = m_list->currentRow();
    // A negative row means nothing is selected in the grid, so nothing is asked or deleted.
    if (row < 0)
        return;
    if (Prompt::message(this, QStringLiteral("确实删除当前操作人员？该操作不可恢复！"), QStringLiteral("删除提示"),
                        Prompt::Icon::Question, Prompt::Buttons::OkCancel)
        != Prompt::Answer::Ok)
        return;
    // The number is read from the current row's "操作员" field. The list is reloaded whether or not
    // the removal succeeded; only success is announced.
    const bool removed = OperatorStore::remove(m_list->currentValue(QStringLiteral("操作员")).toString());
    reloadList();
    if (removed)
        Prompt::message(this, QStringLiteral("删除当前操作人员成功！"), Caption, Prompt::Icon::Information);
}
