#pragma once
// The about box "关于本系统": a picture on the left, the product and its version on the
// right. A click on either line or on the dialog's own background closes it.

#include <QDialog>

class QGroupBox;
class QLabel;

class Tguanyu : public QDialog {
    Q_OBJECT
public:
    explicit Tguanyu(QWidget *parent = nullptr);

    // The picture beside the program, drawn when the program is built.
    static QString picturePath();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QGroupBox *m_group;
    QLabel *m_picture;
    QLabel *m_product;
    QLabel *m_version;
};
