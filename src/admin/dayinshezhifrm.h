#pragma once
// The window "店铺名称及小票打印设置": the display settings of the settings file. Saved
// values show from the next start on; a chosen background picture shows at once.

#include "widgets/unsavedwork.h"

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

class Tdayinshezhi : public QWidget {
    Q_OBJECT
public:
    explicit Tdayinshezhi(QWidget *parent = nullptr);

    void chooseBackground();
    void save();

protected:
    // Closing asks first while a typed setting is not saved.
    void closeEvent(QCloseEvent *event) override;

signals:
    // The main window shows this picture now, or none when it cannot be loaded.
    void backgroundChosen(const QString &path);

private:
    void load();

    QLineEdit *m_shopName;
    QLineEdit *m_softwareName;
    QLineEdit *m_softwareVersion;
    QLineEdit *m_background;
    QLineEdit *m_slogan;
    QPlainTextEdit *m_receiptFooter;
    UnsavedWork::SavedTexts m_savedTexts;
};
