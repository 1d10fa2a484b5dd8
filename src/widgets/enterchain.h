#pragma once
// Enter moves the focus along a fixed chain of controls, as in the entry windows: Enter in
// one control of the chain focuses the next. The last control keeps Enter for itself (a
// focused button presses on it).
//
//     new EnterChain({m_serial, m_brand, m_model, m_save}, this);

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

class EnterChain : public QObject {
    Q_OBJECT
public:
    EnterChain(const QList<QWidget *> &controls, QObject *parent);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QList<QPointer<QWidget>> m_controls;
};
