#include "mainfrm.h"

#include "core/permissions.h"
#include "base/programtitle.h"
#include "base/settingsfile.h"
#include "widgets/clocklabel.h"
#include "widgets/marqueelabel.h"
#include "widgets/prompt.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QImageReader>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

struct MenuItem {
    const char *name;
    const char *caption;
};

struct Menu {
    const char *name;
    const char *caption;
    QList<MenuItem> items;
};

// Which items a login enables is said by Permissions::all().
const QList<Menu> &menuTree()
{
    static const QList<Menu> tree = {
        {"N1", "系统设置",
         {{"N2", "操作人员及权限设置"},
          {"N11", "修改密码"},
          {"N7", "店铺名称设置"},
          {"N3", "数据备份"},
          {"N12", "数据恢复"},
          {"N4", "数据初始化"},
          {"N33", "数据迁移..."},
          {"N8", "退出系统"}}},
        {"N9", "基本操作",
         {{"N10", "接机"},
          {"N29", "维修领机"},
          {"N30", "维修报价"},
          {"N31", "返回"},
          {"N5", "报表查询"},
          {"N6", "提醒"},
          {"N32", "服务台概况"}}},
        {"N13", "备用手机管理",
         {{"N14", "备用手机档案管理"},
          {"N15", "备用手机领用"},
          {"N16", "备用手机使用情况/返还"}}},
        {"N26", "系统帮助", {{"N27", "帮助"}, {"N28", "关于"}}},
    };
    return tree;
}

struct ToolButton {
    const char *name;
    const char *caption;
    const char *menuItem;  // empty: a command of its own
    const char *themeIcon;
    QStyle::StandardPixmap fallbackIcon;
};

const QList<ToolButton> &toolButtons()
{
    static const QList<ToolButton> buttons = {
        {"RzToolButton9", "接机", "N10", "document-new", QStyle::SP_FileIcon},
        {"RzToolButton11", "维修领机", "N29", "go-next", QStyle::SP_ArrowForward},
        {"RzToolButton10", "维修报价", "N30", "accessories-calculator", QStyle::SP_FileDialogDetailedView},
        {"RzToolButton4", "返回", "N31", "mail-send", QStyle::SP_ArrowBack},
        {"RzToolButton12", "报表查询", "N5", "edit-find", QStyle::SP_FileDialogContentsView},
        {"RzToolButton14", "系统帮助", "N27", "help-browser", QStyle::SP_DialogHelpButton},
        {"RzToolButton5", "暂时离开", "", "system-lock-screen", QStyle::SP_MediaPause},
        {"RzToolButton6", "退出", "", "application-exit", QStyle::SP_DialogCloseButton},
    };
    return buttons;
}

const QString ShopNameNeverSet = QString::fromUtf16(SettingsFile::DefaultShopName);

} // namespace

TMAIN::TMAIN(QWidget *parent) : QMainWindow(parent), m_mdiArea(new QMdiArea(this))
{
    setObjectName(QStringLiteral("MAIN"));
    m_mdiArea->setObjectName(QStringLiteral("MdiArea"));
    m_mdiArea->setAccessibleName(QStringLiteral("工作区"));
    // A child window larger than the work area can still be reached in full.
    m_mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(m_mdiArea);
    createMenus();
    createToolBar();
    createBackground();
    createStatusBar();
    readSettings();
    setCommand(QStringLiteral("N8"), [this] { close(); });
    setCommand(QStringLiteral("RzToolButton6"), [this] { close(); });
}

void TMAIN::createMenus()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    for (const Menu &menu : menuTree()) {
        QMenu *qmenu = menuBar()->addMenu(QString::fromUtf8(menu.caption));
        qmenu->setObjectName(QString::fromUtf8(menu.name));
        for (const MenuItem &item : menu.items) {
            QAction *action = qmenu->addAction(QString::fromUtf8(item.caption));
            const QString name = QString::fromUtf8(item.name);
            action->setObjectName(name);
            connect(action, &QAction::triggered, this, [this, name] {
                if (const auto command = m_commands.value(name))
                    command();
            });
        }
    }
}

void TMAIN::createToolBar()
{
    QToolBar *toolBar = addToolBar(QStringLiteral("工具栏"));
    toolBar->setObjectName(QStringLiteral("RzToolbar2"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setIconSize(QSize(32, 32));
    toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    for (const ToolButton &tool : toolButtons()) {
        auto *button = new QToolButton(toolBar);
        const QString name = QString::fromUtf8(tool.name);
        const QString menuItem = QString::fromUtf8(tool.menuItem);
        button->setObjectName(name);
        button->setText(QString::fromUtf8(tool.caption));
        button->setAccessibleName(button->text());
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // The theme's large picture drawn smaller: its next smaller one would stay small.
        const QIcon themed = QIcon::fromTheme(QString::fromLatin1(tool.themeIcon));
        button->setIcon(themed.isNull() ? style()->standardIcon(tool.fallbackIcon) : QIcon(themed.pixmap(48)));
        button->setMinimumWidth(72);
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, [this, name, menuItem] {
            if (!menuItem.isEmpty())
                clickItem(menuItem);
            else if (const auto command = m_commands.value(name))
                command();
        });
        toolBar->addWidget(button);
        toolBar->addSeparator();
    }
}

void TMAIN::createBackground()
{
    QWidget *viewport = m_mdiArea->viewport();
    viewport->installEventFilter(this);
    m_mdiArea->setBackground(QColor(0x1d, 0x3d, 0x5c));
    m_picture = new QLabel(viewport);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setScaledContents(true);
    m_picture->hide();

    QFont titleFont(QStringLiteral("华文行楷"));
    titleFont.setPixelSize(60);
    for (auto [label, name] : {std::pair{&m_shopTitle, "Label1"}, std::pair{&m_productTitle, "Label2"}}) {
        *label = new QLabel(viewport);
        (*label)->setObjectName(QString::fromLatin1(name));
        (*label)->setFont(titleFont);
        (*label)->setAlignment(Qt::AlignCenter);
        (*label)->setAttribute(Qt::WA_TranslucentBackground);
        (*label)->setStyleSheet(QStringLiteral("color: yellow; background: transparent;"));
    }
    m_productTitle->setText(QStringLiteral("Brenvik"));
    m_productTitle->adjustSize();
}

void TMAIN::createStatusBar()
{
    statusBar()->setObjectName(QStringLiteral("RzStatusBar1"));
    m_operatorPane = new QLabel(QStringLiteral("当前用户为:"), this);
    m_operatorPane->setObjectName(QStringLiteral("RzStatusPane1"));
    m_operatorPane->setMinimumWidth(160);
    m_slogan = new MarqueeLabel(this);
    m_slogan->setObjectName(QStringLiteral("RzMarqueeStatus1"));
    m_clock = new ClockLabel(this);
    m_clock->setObjectName(QStringLiteral("RzClockStatus1"));
    statusBar()->addWidget(m_operatorPane);
    statusBar()->addWidget(m_slogan, 1);
    statusBar()->addPermanentWidget(m_clock);
}

void TMAIN::readSettings()
{
    m_openReminders = SettingsFile::openRemindersAtStart();
    const QString shopName = SettingsFile::shopName();
    setWindowTitle(ProgramTitle::mainWindow(shopName));
    m_shopTitle->setText(shopName);
    m_shopTitle->adjustSize();
    loadBackground(SettingsFile::backgroundPicture());
    m_slogan->setText(SettingsFile::slogan());
    centreTitles();
}

// A missing or unreadable picture leaves the frame without one, silently.
void TMAIN::loadBackground(const QString &path)
{
    m_picture->hide();
    const QPixmap picture = QPixmap::fromImageReader(new QImageReader(path));
    if (picture.isNull())
        return;
    m_picture->setPixmap(picture);
    m_picture->setGeometry(m_mdiArea->viewport()->rect());
    m_picture->show();
    m_picture->lower();
}

void TMAIN::centreTitles()
{
    // The window's outer size, divisions truncating toward zero.
    const int w = frameGeometry().width();
    const int h = frameGeometry().height();
    m_shopTitle->move((w - m_shopTitle->width()) / 2, (h - 4 * m_shopTitle->height()) / 2);
    m_productTitle->move((w - m_productTitle->width()) / 2, (h - m_productTitle->height()) / 2);
}

void TMAIN::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    centreTitles();
}

bool TMAIN::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_mdiArea->viewport() && event->type() == QEvent::Resize) {
        m_picture->setGeometry(m_mdiArea->viewport()->rect());
        centreTitles();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMAIN::registerChild(const QString &itemName, const QString &caption, ChildFactory factory)
{
    setCommand(itemName, [this, caption, factory] { openChild(caption, factory); });
}

void TMAIN::setCommand(const QString &name, std::function<void()> command)
{
    m_commands.insert(name, std::move(command));
}

void TMAIN::setExitHook(std::function<void()> hook) { m_exitHook = std::move(hook); }

bool TMAIN::activateChildByCaption(const QString &caption)
{
    for (QMdiSubWindow *window : m_mdiArea->subWindowList()) {
        if (window->windowTitle() != caption)
            continue;
        window->showNormal();
        window->setEnabled(true);
        window->show();
        m_mdiArea->setActiveSubWindow(window);
        window->widget()->setFocus();
        return true;
    }
    return false;
}

QWidget *TMAIN::openChild(const QString &caption, const ChildFactory &factory)
{
    if (activateChildByCaption(caption))
        return nullptr;
    QWidget *child = factory();
    child->setWindowTitle(caption);
    const QSize wanted = child->size();
    // The child's own title-bar buttons (a window may have no maximise box, say).
    const Qt::WindowFlags hints = child->windowFlags() & ~Qt::WindowType_Mask;
    QMdiSubWindow *window = m_mdiArea->addSubWindow(child, Qt::SubWindow | hints);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(caption);
    window->move(0, 0);
    window->show();
    if (child->testAttribute(Qt::WA_Resized))
        window->resize(wanted + window->size() - child->size());
    // A window opens within the work area, down to its own least size: its bottom buttons
    // stay in sight on a small screen.
    if (isVisible())
        window->resize(window->size().boundedTo(m_mdiArea->viewport()->size()).expandedTo(window->minimumSizeHint()));
    return child;
}

void TMAIN::applyLogin(const QString &currentOperator, const QStringList &permissions)
{
    m_operatorPane->setText(QStringLiteral("当前用户为:") + currentOperator);
    for (const Permissions::Permission &permission : Permissions::all()) {
        for (const QString &item : permission.items)
            findChild<QAction *>(item)->setEnabled(permissions.contains(permission.name));
    }
}

void TMAIN::clickItem(const QString &itemName)
{
    QAction *action = findChild<QAction *>(itemName);
    if (action && action->isEnabled())
        action->trigger();
}

void TMAIN::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (m_timersStarted)
        return;
    m_timersStarted = true;
    if (m_openReminders)
        QTimer::singleShot(100, this, &TMAIN::remindAtStart);
    QTimer::singleShot(100, this, &TMAIN::askForShopName);
}

void TMAIN::remindAtStart() { clickItem(QStringLiteral("N6")); }

void TMAIN::askForShopName()
{
    if (m_shopTitle->text() != ShopNameNeverSet)
        return;
    Prompt::message(this, QStringLiteral("请修改您的手机厂名称！"), QStringLiteral("提示"), Prompt::Icon::Error);
    clickItem(QStringLiteral("N7"));
}

void TMAIN::closeEvent(QCloseEvent *event)
{
    if (Prompt::message(this, QStringLiteral("确实要退出本系统吗？"), QStringLiteral("系统提示"),
                        Prompt::Icon::Question, Prompt::Buttons::OkCancel)
        != Prompt::Answer::Ok) {
        event->ignore();
        return;
    }
    if (m_exitHook)
        m_exitHook();
    event->accept();
}
