/*
 * The main window: a menu bar and toolbar built from static tables, and an MDI work area with a
 * picture and titles behind the child windows. Each menu action looks up its command by the
 * action's object name in m_commands at the moment it is triggered, so setCommand and
 * registerChild may add commands after the menus exist. Toolbar buttons go through clickItem, so
 * they follow the menu items' enabled state, which applyLogin sets from the permissions. A child
 * window opens once per menu item. It is placed on a free cascade step, kept inside the work area,
 * and takes its last size and place per caption from LayoutMemory; a close stores them again.
 */
#include "mainfrm.h"

#include "core/childwindowtable.h"
#include "core/permissions.h"
#include "base/programtitle.h"
#include "base/settingsfile.h"
#include "widgets/clocklabel.h"
#include "widgets/layoutmemory.h"
#include "widgets/marqueelabel.h"
#include "widgets/prompt.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QImageReader>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

struct MenuItem {
    const char *name;
    const char *caption;  // with its mnemonic
    // Several shortcuts are separated by "; ", as in the 关闭窗口 item, and the empty default gives
    // the item none.
    const char *keys = "";  // shortcuts in portable text, the first shown in the menu
};

struct Menu {
    const char *name;
    const char *caption;
    QList<MenuItem> items;
};

// Which items a login enables is said by Permissions::all(). The eight toolbar commands
// have shortcuts, the five desk commands in toolbar order.
const QList<Menu> &menuTree()
{
    // Built once, on first use. An item with no command in m_commands does nothing when triggered.
    static const QList<Menu> tree = {
        {"N1", "系统设置(&S)",
         {{"N2", "操作人员及权限设置(&O)"},
          {"N11", "修改密码(&M)"},
          {"N7", "店铺名称设置(&N)"},
          {"N3", "数据备份(&B)"},
          {"N12", "数据恢复(&R)"},
          {"N4", "数据初始化(&I)"},
          {"N40", "数据迁移(&T)..."},
          {"N33", "暂时离开(&L)", "Ctrl+L"},
          {"N8", "退出系统(&X)", "Ctrl+Q"}}},
        {"N9", "基本操作(&B)",
         {{"N10", "接机(&J)", "Ctrl+1"},
          {"N29", "维修领机(&L)", "Ctrl+2"},
          {"N30", "维修报价(&Q)", "Ctrl+3"},
          {"N31", "返回(&R)", "Ctrl+4"},
          {"N5", "报表查询(&C)", "Ctrl+5"},
          {"N6", "提醒(&T)"},
          {"N32", "服务台概况(&G)"}}},
        {"N13", "备用手机管理(&P)",
         {{"N14", "备用手机档案管理(&D)"},
          {"N15", "备用手机领用(&L)"},
          {"N16", "备用手机使用情况/返还(&H)"}}},
        {"N34", "窗口(&W)",
         {{"N35", "关闭窗口(&C)", "Ctrl+W; Esc; Ctrl+F4"},
          {"N36", "层叠窗口(&S)"},
          {"N37", "恢复默认窗口布局(&R)"}}},
        {"N26", "系统帮助(&H)", {{"N27", "帮助(&H)", "F1"}, {"N28", "关于(&A)"}}},
    };
    return tree;
}

struct ToolButton {
    const char *name;
    const char *caption;
    // The object name of the menu item the button clicks. The button takes its shortcut text from
    // that item and obeys its enabled state.
    const char *menuItem;
    const char *themeIcon;
    // Used when the icon theme has no icon of the given name.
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
        {"RzToolButton5", "暂时离开", "N33", "system-lock-screen", QStyle::SP_MediaPause},
        {"RzToolButton6", "退出", "N8", "application-exit", QStyle::SP_DialogCloseButton},
    };
    return buttons;
}

// The size a child window opened with, for restoring the default layout.
const char *const DefaultSize = "defaultSize";

// The shop name a fresh settings file holds. askForShopName compares the shown title with it to
// tell that no name was ever set.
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
    // The menus must exist first: createToolBar looks up menu actions by name for their shortcuts,
    // createWindowMenu finds menu N34, and readSettings fills labels created by the two steps
    // before it.
    createMenus();
    createToolBar();
    createBackground();
    createStatusBar();
    readSettings();
    createWindowMenu();
    // Closing goes through closeEvent, so 退出系统 asks for confirmation like the title-bar close
    // button.
    setCommand(QStringLiteral("N8"), [this] { close(); });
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
            // An empty keys string gives an empty list, so the item has no shortcut.
            action->setShortcuts(QKeySequence::listFromString(QString::fromLatin1(item.keys)));
            connect(action, &QAction::triggered, this, [this, name] {
                // value() returns an empty function for an unregistered name, which tests false,
                // so the item does nothing.
                if (const auto command = m_commands.value(name))
                    command();
            });
        }
    }
}

// The 窗口 menu: closing and cascading, then the open child windows, listed afresh each
// time the menu opens.
void TMAIN::createWindowMenu()
{
    QMenu *menu = findChild<QMenu *>(QStringLiteral("N34"));
    // The separator marks where the window list starts and is hidden while no child window is
    // open.
    m_windowListStart = menu->addSeparator();
    connect(menu, &QMenu::aboutToShow, this, &TMAIN::listChildWindows);
    setCommand(QStringLiteral("N35"), [this] {
        if (QMdiSubWindow *active = m_mdiArea->activeSubWindow())
            active->close();
    });
    setCommand(QStringLiteral("N36"), [this] { m_mdiArea->cascadeSubWindows(); });
    setCommand(QStringLiteral("N37"), [this] { restoreDefaultLayout(); });
    QAction *close = findChild<QAction *>(QStringLiteral("N35"));
    close->setEnabled(false);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, close,
            [close](QMdiSubWindow *window) { close->setEnabled(window != nullptr); });
}

void TMAIN::listChildWindows()
{
    QMenu *menu = findChild<QMenu *>(QStringLiteral("N34"));
    // The previous list's actions are deleted, which also removes them from the menu, before the
    // list is built again.
    qDeleteAll(m_windowItems);
    m_windowItems.clear();
    const QList<QMdiSubWindow *> windows = m_mdiArea->subWindowList();
    m_windowListStart->setVisible(!windows.isEmpty());
    for (int i = 0; i < windows.size(); ++i) {
        QMdiSubWindow *window = windows.at(i);
        const QString caption = window->windowTitle();
        // The first nine are chosen by their digit.
        auto *item = new QAction(i < 9 ? QStringLiteral("&%1 %2").arg(i + 1).arg(caption) : caption, menu);
        item->setObjectName(QStringLiteral("WindowItem%1").arg(i + 1));
        item->setCheckable(true);
        item->setChecked(window == m_mdiArea->activeSubWindow());
        // A sub-window deletes itself on close. The QPointer becomes null then, so a stale item
        // does nothing.
        connect(item, &QAction::triggered, this, [this, window = QPointer<QMdiSubWindow>(window)] {
            if (window)
                bringToFront(window);
        });
        menu->addAction(item);
        m_windowItems << item;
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
        const QString menuItem = QString::fromUtf8(tool.menuItem);
        button->setObjectName(QString::fromUtf8(tool.name));
        button->setText(QString::fromUtf8(tool.caption));
        button->setAccessibleName(button->text());
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        // The theme's large picture drawn smaller: its next smaller one would stay small.
        const QIcon themed = QIcon::fromTheme(QString::fromLatin1(tool.themeIcon));
        // Asking for the 48-pixel picture and drawing it at the toolbar's 32 pixels gives a
        // full-size image; without a theme icon the style's standard one is used.
        button->setIcon(themed.isNull() ? style()->standardIcon(tool.fallbackIcon) : QIcon(themed.pixmap(48)));
        button->setMinimumWidth(72);
        button->setAutoRaise(true);
        // The menu item's shortcut, told where the mouse rests.
        const QKeySequence keys = findChild<QAction *>(menuItem)->shortcut();
        button->setToolTip(QStringLiteral("%1 (%2)").arg(button->text(), keys.toString(QKeySequence::NativeText)));
        connect(button, &QToolButton::clicked, this, [this, menuItem] { clickItem(menuItem); });
        toolBar->addWidget(button);
        toolBar->addSeparator();
    }
}

void TMAIN::createBackground()
{
    QWidget *viewport = m_mdiArea->viewport();
    // Through the filter, resizes of the viewport keep the picture covering it and the titles
    // centred.
    viewport->installEventFilter(this);
    m_mdiArea->setBackground(QColor(0x1d, 0x3d, 0x5c));
    m_picture = new QLabel(viewport);
    m_picture->setObjectName(QStringLiteral("Image1"));
    m_picture->setScaledContents(true);
    // Stays hidden until loadBackground finds a readable picture.
    m_picture->hide();

    QFont titleFont(QStringLiteral("华文行楷"));
    titleFont.setPixelSize(60);
    // Both titles share one font and look; only their texts differ.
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
    // A missing path and an unreadable file both give a null pixmap.
    const QPixmap picture = QPixmap::fromImageReader(new QImageReader(path));
    if (picture.isNull())
        return;
    m_picture->setPixmap(picture);
    m_picture->setGeometry(m_mdiArea->viewport()->rect());
    m_picture->show();
    // Placed below its siblings, so the titles and child windows stay in front of it.
    m_picture->lower();
}

void TMAIN::centreTitles()
{
    // The window's outer size, divisions truncating toward zero.
    const int w = frameGeometry().width();
    const int h = frameGeometry().height();
    // The shop title stands higher than the product title. With w 1000, h 800 and titles 400 by
    // 60, the shop title goes to (300, 280) and the product title to (300, 370).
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
    if (event->type() == QEvent::Close) {
        // Sub-windows get this filter in openChild, so each one's size and place are stored as it
        // closes.
        if (auto *window = qobject_cast<QMdiSubWindow *>(watched))
            keepPlace(window);
    }
    if (watched == m_mdiArea->viewport() && event->type() == QEvent::Resize) {
        m_picture->setGeometry(m_mdiArea->viewport()->rect());
        centreTitles();
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMAIN::registerChild(const QString &itemName, const QString &caption, ChildFactory factory)
{
    // The item name, caption and factory are copied into the command, so it still has them when
    // the menu item is used later.
    setCommand(itemName, [this, itemName, caption, factory] { openChild(itemName, caption, factory); });
}

void TMAIN::setCommand(const QString &name, std::function<void()> command)
{
    m_commands.insert(name, std::move(command));
}

void TMAIN::setExitHook(std::function<void()> hook) { m_exitHook = std::move(hook); }

namespace {
// The menu item that opened a child window, kept on its sub-window.
const char *const OpenedBy = "brenvikMenuItem";
} // namespace

void TMAIN::bringToFront(QMdiSubWindow *window)
{
    // A minimised or maximised window is shown normal first, then made active.
    window->showNormal();
    window->setEnabled(true);
    window->show();
    m_mdiArea->setActiveSubWindow(window);
    // Back in the control the clerk left, or in the window when none had the focus.
    QWidget *left = window->widget()->focusWidget();
    (left ? left : window->widget())->setFocus();
}

bool TMAIN::activateChild(const QString &itemName)
{
    for (QMdiSubWindow *window : m_mdiArea->subWindowList()) {
        // The OpenedBy property set in openChild ties each sub-window to its menu item, which is
        // what keeps a second one from opening.
        if (window->property(OpenedBy).toString() == itemName) {
            bringToFront(window);
            return true;
        }
    }
    return false;
}

QWidget *TMAIN::openChild(const QString &itemName, const QString &caption, const ChildFactory &factory)
{
    // Returns null when the window was already open; only a new child is returned.
    if (activateChild(itemName))
        return nullptr;
    QWidget *child = factory();
    child->setWindowTitle(caption);
    // The child's size is taken before it is put in a sub-window, which can resize it.
    const QSize wanted = child->size();
    // The child's own title-bar buttons (a window may have no maximise box, say).
    const Qt::WindowFlags hints = child->windowFlags() & ~Qt::WindowType_Mask;
    QMdiSubWindow *window = m_mdiArea->addSubWindow(child, Qt::SubWindow | hints);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setProperty(OpenedBy, itemName);
    // 关闭窗口 (N35) owns the close keys; the sub-window's own Ctrl+W would make them ambiguous.
    if (QMenu *systemMenu = window->systemMenu()) {
        for (QAction *command : systemMenu->actions())
            command->setShortcuts({});
    }
    window->setWindowTitle(caption);
    window->move(freeCascadePlace(window));
    window->show();
    if (child->testAttribute(Qt::WA_Resized))
        window->resize(wanted + window->size() - child->size());
    fitIntoWorkArea(window);
    // The default size is recorded after fitting and before any remembered size is applied, so
    // restoreDefaultLayout returns to it.
    window->setProperty(DefaultSize, window->size());
    window->installEventFilter(this);
    if (const std::optional<QRect> kept = LayoutMemory::instance().windowGeometry(caption)) {
        window->setGeometry(*kept);
        // A remembered geometry may come from a larger screen, so it is fitted again.
        fitIntoWorkArea(window);
    }
    return child;
}

// A window stands within the work area, down to its own least size: its bottom buttons stay
// in sight on a small screen. A step of the cascade it has no room for is given up.
void TMAIN::fitIntoWorkArea(QMdiSubWindow *window) const
{
    // While the main window is hidden, nothing is resized or moved.
    if (!isVisible())
        return;
    const QSize area = m_mdiArea->viewport()->size();
    // The window is shrunk to the area, but never below its minimum size hint. Then it is moved so
    // it fits: with an area of 1000x700 and a window of 1350x630, the width becomes 1000, x
    // becomes 0, and y is held within 0..70.
    window->resize(window->size().boundedTo(area).expandedTo(window->minimumSizeHint()));
    window->move(qBound(0, window->x(), qMax(0, area.width() - window->width())),
                 qBound(0, window->y(), qMax(0, area.height() - window->height())));
}

// The first step of the cascade (down and right by a title bar's height) that no other
// child window stands on; the top left corner when the steps run out of the work area.
QPoint TMAIN::freeCascadePlace(const QMdiSubWindow *window) const
{
    // With a title bar 24 pixels high the step is 28, so the candidates are (0,0), (28,28),
    // (56,56) and so on. A candidate counts as taken only when another window's position equals it
    // exactly.
    const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window) + 4;
    QList<QPoint> taken;
    for (const QMdiSubWindow *other : m_mdiArea->subWindowList()) {
        if (other != window)
            taken << other->pos();
    }
    const QSize area = m_mdiArea->viewport()->size();
    for (QPoint place(0, 0); place.x() + step < area.width() && place.y() + step < area.height();
         place += QPoint(step, step)) {
        if (!taken.contains(place))
            return place;
    }
    return QPoint(0, 0);
}

// The size and place of a window in its normal state; a minimised or maximised one keeps
// what it had before.
void TMAIN::keepPlace(const QMdiSubWindow *window) const
{
    // Only the normal state is stored, under the window's title, so a window closed while
    // minimised or maximised keeps the geometry stored before.
    if (!(window->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        LayoutMemory::instance().storeWindowGeometry(window->windowTitle(), window->geometry());
}

// The operator's layout is forgotten; the open windows go back to the size they opened with,
// cascaded in their order, and their lists to their default widths.
void TMAIN::restoreDefaultLayout()
{
    LayoutMemory::instance().forget();
    const QList<QMdiSubWindow *> windows = m_mdiArea->subWindowList();
    for (QMdiSubWindow *window : windows) {
        window->showNormal();
        window->resize(window->property(DefaultSize).toSize());
        // Every window first leaves the cascade at (-1,-1), which is never a step. Then in the
        // second loop each window sees only the windows already placed before it, and the steps
        // are handed out in list order.
        window->move(-1, -1);
    }
    for (QMdiSubWindow *window : windows) {
        window->move(freeCascadePlace(window));
        fitIntoWorkArea(window);
    }
}

void TMAIN::applyLogin(const QString &currentOperator, const QStringList &permissions)
{
    // Set before anything else, so later layout reads and writes use this operator's layout.
    LayoutMemory::instance().setOperator(currentOperator);
    m_operatorPane->setText(QStringLiteral("当前用户为:") + currentOperator);
    for (const Permissions::Permission &permission : Permissions::all()) {
        for (const QString &item : permission.items)
            findChild<QAction *>(item)->setEnabled(permissions.contains(permission.name));
    }
}

void TMAIN::clickItem(const QString &itemName)
{
    QAction *action = findChild<QAction *>(itemName);
    // A disabled or unknown item is ignored, which keeps toolbar clicks and the start-up actions
    // within the login's permissions.
    if (action && action->isEnabled())
        action->trigger();
}

void TMAIN::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Runs only on the first show. The delay lets the window appear before the reminders or the
    // shop-name prompt open.
    if (m_timersStarted)
        return;
    m_timersStarted = true;
    if (m_openReminders)
        QTimer::singleShot(100, this, &TMAIN::remindAtStart);
    QTimer::singleShot(100, this, &TMAIN::askForShopName);
}

void TMAIN::remindAtStart() { clickItem(QLatin1String(MenuItems::Reminders)); }

void TMAIN::askForShopName()
{
    // m_shopTitle holds the name read by readSettings, so any name other than the default skips
    // the prompt.
    if (m_shopTitle->text() != ShopNameNeverSet)
        return;
    Prompt::message(this, QStringLiteral("请修改您的手机厂名称！"), QStringLiteral("提示"), Prompt::Icon::Error);
    clickItem(QLatin1String(MenuItems::ShopSettings));
}

void TMAIN::closeEvent(QCloseEvent *event)
{
    if (Prompt::message(this, QStringLiteral("确实要退出本系统吗？"), QStringLiteral("系统提示"),
                        Prompt::Icon::Question, Prompt::Buttons::OkCancel)
        != Prompt::Answer::Ok) {
        // On cancel nothing is stored and the exit hook does not run.
        event->ignore();
        return;
    }
    // Every open window's layout is stored before the exit hook runs, since sub-windows are not
    // closed one by one here.
    for (const QMdiSubWindow *window : m_mdiArea->subWindowList())
        keepPlace(window);
    if (m_exitHook)
        m_exitHook();
    event->accept();
}
