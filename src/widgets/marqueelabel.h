#pragma once
// A status-bar pane whose text scrolls from right to left.

#include <QTimer>
#include <QWidget>

class MarqueeLabel : public QWidget {
    Q_OBJECT
public:
    explicit MarqueeLabel(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void step();

    QString m_text;
    int m_offset = 0;
    QTimer m_timer;
};
