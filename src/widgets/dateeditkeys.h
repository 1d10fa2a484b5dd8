#pragma once
// Keys of every date picker of the program, installed once on the application: Tab and
// Shift+Tab leave a date picker at once, as they leave any other box, and Left and Right
// step between its year, month and day.

#include <QObject>

class DateEditKeys : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Installs one filter on the application; later calls do nothing.
    static void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
