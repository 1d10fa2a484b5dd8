#pragma once
// A status-bar pane showing the long date and the time, updated every second.

#include <QLabel>
#include <QTimer>

class ClockLabel : public QLabel {
    Q_OBJECT
public:
    explicit ClockLabel(QWidget *parent = nullptr);
    static QString textFor(const QDateTime &moment);

private:
    void tick();
    QTimer m_timer;
};
