#pragma once
// The window "操作人员设置": the operators other than the administrator, with adding and
// deleting on the first tab and each operator's fourteen permissions on the second.

#include <QList>
#include <QStringList>
#include <QWidget>
#include <memory>

class DataGrid;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class Txincaozuo;

class Tcaozuorenyuan : public QWidget {
    Q_OBJECT
public:
    explicit Tcaozuorenyuan(QWidget *parent = nullptr);
    ~Tcaozuorenyuan() override;

    void newOperator();
    void deleteOperator();
    void savePermissions();
    // "全选" ticks every box and turns into "全清", which clears them again.
    void toggleAll();

protected:
    void showEvent(QShowEvent *event) override;
    // Asks first when ticks were changed and not saved.
    void closeEvent(QCloseEvent *event) override;

private:
    QWidget *createOperatorTab();
    QWidget *createPermissionTab();
    void fillOperatorBox();
    void reloadList();
    // "当前登录：服务台 X（操作员 0001）、…": who works at which desk now.
    void showSignedIn();
    void loadPermissions();
    void tabChosen(int index);
    // The permissions ticked now.
    QStringList ticked() const;

    QTabWidget *m_tabs;
    DataGrid *m_list;
    QLabel *m_signedIn;
    QComboBox *m_operator;
    QList<QCheckBox *> m_boxes;
    QStringList m_savedTicks;  // as loaded or last saved
    QPushButton *m_toggleAll;
    std::unique_ptr<Txincaozuo> m_dialog;
    bool m_shown = false;
};
