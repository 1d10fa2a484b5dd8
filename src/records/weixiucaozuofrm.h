#pragma once
// The dialog "手机维修处理": records the outcome of one phone of the repair list, that is
// repaired, exchanged for a new unit, or sent back unrepaired (退货处理, which wins).

#include "widgets/entrydialog.h"
#include <QHash>
#include <QSqlRecord>

class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RefreshingComboBox;

class Tweixiucaozuo : public EntryDialog {
    Q_OBJECT
public:
    explicit Tweixiucaozuo(QWidget *parent = nullptr);

    // Shows the record in the read-only fields; the outcome is written to its 编号.
    void setRecord(const QSqlRecord &record);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *createRecordFields();
    QWidget *createEntries();
    QWidget *createExchangeFrame();
    void chooseExchange(bool exchanged);
    void save();
    QString recordText(const char *field) const;

    QString m_number;
    QHash<QString, QLineEdit *> m_recordFields;  // by field
    QGroupBox *m_exchangeChoice;
    QRadioButton *m_notExchanged;
    QRadioButton *m_exchanged;
    QGroupBox *m_exchangeFrame;
    QLineEdit *m_newSerial;
    RefreshingComboBox *m_newModel;
    RefreshingComboBox *m_newAccessories;
    RefreshingComboBox *m_newColour;
    QLineEdit *m_newPrice;
    QCheckBox *m_sentBack;
    QLineEdit *m_remark;
    QDateEdit *m_date;
    QPushButton *m_save;
    QPushButton *m_quit;
    QList<QWidget *> m_enterOrder;  // where Enter moves the focus next
};
