#pragma once
// The main window: an MDI frame with the menu, the toolbar, the background picture with the
// shop name, and the status bar. Child windows are opened by caption: a command whose
// window is open brings it to the front instead of opening a second one. A window opens
// where its operator left it (LayoutMemory), or on the next free step of a cascade.

#include <QHash>
#include <QMainWindow>
#include <functional>

class ClockLabel;
class QAction;
class MarqueeLabel;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QToolButton;

class TMAIN : public QMainWindow {
    Q_OBJECT
public:
    using ChildFactory = std::function<QWidget *()>;

    explicit TMAIN(QWidget *parent = nullptr);

    // The menu item `itemName` opens a child window of the given caption.
    void registerChild(const QString &itemName, const QString &caption, ChildFactory factory);
    // The menu item `name` runs `command`; a toolbar button runs its menu item.
    void setCommand(const QString &name, std::function<void()> command);
    // Runs after the operator confirmed the exit, before the program ends.
    void setExitHook(std::function<void()> hook);

    // Brings the child window that menu item `itemName` opened to the front; false when
    // there is none.
    bool activateChild(const QString &itemName);
    // Brings the window of menu item `itemName` to the front, or opens a new one of
    // `caption` from `factory`.
    QWidget *openChild(const QString &itemName, const QString &caption, const ChildFactory &factory);
    QMdiArea *mdiArea() const { return m_mdiArea; }

    // What a successful login decides: the status pane and the menu items of Permissions::all().
    void applyLogin(const QString &currentOperator, const QStringList &permissions);

    // Runs a menu item's command if the item is enabled, as the toolbar does.
    void clickItem(const QString &itemName);

    // Shows the picture as the background; a missing or unreadable one leaves none, silently.
    void loadBackground(const QString &path);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void bringToFront(QMdiSubWindow *window);
    void createMenus();
    void createWindowMenu();
    void listChildWindows();
    void createToolBar();
    QPoint freeCascadePlace(const QMdiSubWindow *window) const;
    void fitIntoWorkArea(QMdiSubWindow *window) const;
    void keepPlace(const QMdiSubWindow *window) const;
    void restoreDefaultLayout();
    void createBackground();
    void createStatusBar();
    void readSettings();
    void centreTitles();
    void remindAtStart();
    void askForShopName();

    QMdiArea *m_mdiArea;
    QLabel *m_picture = nullptr;
    QLabel *m_shopTitle = nullptr;
    QLabel *m_productTitle = nullptr;
    QLabel *m_operatorPane = nullptr;
    MarqueeLabel *m_slogan = nullptr;
    ClockLabel *m_clock = nullptr;
    QAction *m_windowListStart = nullptr;
    QList<QAction *> m_windowItems;
    QHash<QString, std::function<void()>> m_commands;
    std::function<void()> m_exitHook;
    bool m_openReminders = true;
    bool m_timersStarted = false;
};
