#pragma once
// The application object: the program's look (style, fonts, icons, Chinese texts), the keys
// of every date picker, and the general error message for every error that no window
// handles. Windows get all of it by being shown in this application.

#include <QApplication>
#include <QIcon>

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

    // The program's own icon, as the window icon and in desktop menus.
    static QIcon programIcon();

private:
    void applyLook();
};
