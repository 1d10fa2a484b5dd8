#include "stagewindow.h"

#include "platform/checklist.h"
#include "platform/datagrid.h"
#include "platform/dateformat.h"
#include "platform/prompt.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace StageColumns {

QList<GridColumn> exportGrid()
{
    const struct {
        const char *field;
        GridColumn::Kind kind;
        const char *title;
    } fields[] = {
        {"编号", GridColumn::Text, "单据编号"},  {"串码", GridColumn::Text, nullptr},
        {"型号", GridColumn::Text, nullptr},     {"配件", GridColumn::Text, nullptr},
        {"颜色", GridColumn::Text, nullptr},     {"价格", GridColumn::Number, nullptr},
        {"顾客名称", GridColumn::Text, nullptr}, {"电话", GridColumn::Text, nullptr},
        {"故障现象", GridColumn::Text, nullptr}, {"处理意见", GridColumn::Text, nullptr},
        {"客户要求", GridColumn::Text, nullptr}, {"客户发货日期", GridColumn::Date, nullptr},
        {"接机日期", GridColumn::Date, nullptr}, {"接机经手人", GridColumn::Text, nullptr},
        {"接机备注", GridColumn::Text, nullptr}, {"已检测", GridColumn::YesNo, "已维修领机"},
        {"维修价格", GridColumn::Number, nullptr}, {"检测日期", GridColumn::Date, "领机日期"},
        {"检测经手人", GridColumn::Text, "领机经手人"}, {"检测备注", GridColumn::Text, "领机备注"},
        {"已维修", GridColumn::YesNo, nullptr},  {"退货", GridColumn::YesNo, nullptr},
        {"维修工程师", GridColumn::Text, "维修人"}, {"维修日期", GridColumn::Date, nullptr},
        {"维修经手人", GridColumn::Text, nullptr}, {"维修备注", GridColumn::Text, nullptr},
        {"已换机", GridColumn::YesNo, nullptr},  {"新串码", GridColumn::Text, nullptr},
        {"新型号", GridColumn::Text, nullptr},   {"新颜色", GridColumn::Text, nullptr},
        {"新配件", GridColumn::Text, nullptr},   {"新价格", GridColumn::Number, nullptr},
        {"已返回", GridColumn::YesNo, nullptr},  {"返回日期", GridColumn::Date, nullptr},
        {"返回经手人", GridColumn::Text, nullptr}, {"返回备注", GridColumn::Text, nullptr},
    };
    QList<GridColumn> columns;
    for (const auto &field : fields) {
        GridColumn column(QString::fromUtf8(field.field), field.kind);
        if (field.title)
            column = column.titled(QString::fromUtf8(field.title));
        columns << column;
    }
    columns[1] = columns[1].footerLabel(QStringLiteral("合计数量"));
    columns[2] = columns[2].footerCount();
    columns[15] = columns[15].footerLabel(QStringLiteral("合计维修价格"));
    columns[16] = columns[16].footerSum();
    return columns;
}

} // namespace StageColumns

StageWindow::StageWindow(StageStore::Stage stage, const QList<GridColumn> &listColumns,
                         const Texts &texts, QWidget *parent)
    : CheckListWindow(texts.listTitle, listColumns, parent),
      m_stage(stage),
      m_searchField(new QComboBox(this)),
      m_searchText(new QLineEdit(this)),
      m_showAll(button(QStringLiteral("BitBtn3"), texts.showAll, this)),
      m_date(new QDateEdit(this)),
      m_save(button(QStringLiteral("BitBtn1"), texts.save, this)),
      m_exportGrid(new DataGrid(this)),
      m_exportButton(button(QStringLiteral("BitBtn4"), QStringLiteral("导出"), this)),
      m_texts(texts)
{
    m_searchField->setObjectName(QStringLiteral("ComboBox2"));
    m_searchField->setEditable(true);
    m_searchField->setInsertPolicy(QComboBox::NoInsert);
    m_searchField->setMinimumContentsLength(6);
    m_searchText->setObjectName(QStringLiteral("Edit2"));
    m_searchText->setMinimumWidth(160);

    m_date->setObjectName(QStringLiteral("DateTimePicker1"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(DateFormat::pattern());

    m_exportGrid->setObjectName(QStringLiteral("DBGridEh1"));
    m_exportGrid->setAccessibleName(QStringLiteral("保存的记录"));
    m_exportGrid->setColumns(StageColumns::exportGrid());
    m_exportGrid->hide();
    m_exportButton->hide();

    connect(m_searchText, &QLineEdit::textChanged, this, &StageWindow::search);
    connect(m_showAll, &QPushButton::clicked, this, &StageWindow::reloadAll);
    connect(m_exportButton, &QPushButton::clicked, this,
            [this] { m_exporter.save(this, *m_exportGrid, m_texts.exportName); });
}

QWidget *StageWindow::searchControls()
{
    auto *contains = new QLabel(QStringLiteral("包含"), this);
    contains->setBuddy(m_searchText);
    m_searchText->setAccessibleName(contains->text());
    m_searchField->setAccessibleName(QStringLiteral("检索"));
    return frame(QStringLiteral("检索"), {m_searchField, contains, m_searchText});
}

void StageWindow::prepare()
{
    m_searchField->clear();
    m_searchField->addItems(StageStore::searchFields(m_stage));
    m_searchField->setCurrentIndex(0);
    {
        const QSignalBlocker blocker(m_searchText);
        m_searchText->clear();
    }
    m_date->setDate(QDate::currentDate());
    reloadAll();
}

void StageWindow::reloadAll() { load(StageStore::waiting(m_stage)); }

void StageWindow::search()
{
    const QString field = m_searchField->currentText();
    if (const auto query = StageStore::search(m_stage, field, m_searchText->text())) {
        load(*query);
        return;
    }
    load(StageStore::none(m_stage));
    Prompt::message(this, QStringLiteral("“%1”不能用于检索，请从下拉列表中选择检索的项目！").arg(field),
                    QStringLiteral("提示"), Prompt::Icon::Error);
}

void StageWindow::saveBatch(const BatchSave &save)
{
    if (m_list->rowCount() == 0)
        return;
    CheckListWindow::saveBatch(&StageStore::clearScratch, save, [&] {
        const StageStore::ListQuery scratch = StageStore::scratchRows();
        m_exportGrid->setQuery(scratch.statement, scratch.values);
        Prompt::message(this, m_texts.success, QStringLiteral("提示"), Prompt::Icon::Information);
        // A file that cannot be written undoes the batch, as any other failure does; the
        // exporter has shown why.
        return m_exporter.save(this, *m_exportGrid, m_texts.exportName) != GridExporter::Outcome::Failed;
    });
}
