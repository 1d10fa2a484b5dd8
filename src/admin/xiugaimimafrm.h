#pragma once
// The window "修改密码": the logged-in operator changes their own password. The old one
// is compared exactly, letter case included.

#include "widgets/unsavedwork.h"

#include <QWidget>

class QLineEdit;

class Txiugaimima : public QWidget {
    Q_OBJECT
public:
    explicit Txiugaimima(QWidget *parent = nullptr);

    void change();

protected:
    // The window starts in the first box the operator types in.
    void showEvent(QShowEvent *event) override;
    // Closing asks first while a typed password is not saved.
    void closeEvent(QCloseEvent *event) override;

private:
    QLineEdit *m_number;
    QLineEdit *m_old;
    QLineEdit *m_new;
    QLineEdit *m_confirm;
    UnsavedWork::SavedTexts m_savedTexts;
    bool m_shown = false;
};
