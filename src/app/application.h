#pragma once
// The application object: the program's look (style, fonts, Chinese texts) and the
// general error message for every error that no window handles.

#include <QApplication>

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int &argc, char **argv);
    bool notify(QObject *receiver, QEvent *event) override;

private:
    void applyLook();
};
