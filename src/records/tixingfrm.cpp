/*
 * Builds the reminders window, where each of three pages pairs a day box with a grid of the phones
 * overdue for one tab. Pages are built in the order of ReminderStore::indexOf, so page() and the
 * tab indexes find a page by that index. The stored day counts are loaded on the first show, and
 * every edit of a box lists its tab again. The LiveList, given the service-record table's name,
 * calls refreshPages to reload every grid in place. Closing the window writes the boxes and the
 * start-up tick back.
 */
#include "tixingfrm.h"

#include "core/servicerecord.h"
#include "widgets/generalerror.h"
#include "grid/datagrid.h"
#include "grid/livelist.h"
#include "sql/sql.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using ReminderStore::Tab;


// Widths follow the column's kind: numbers get 65 and are right-aligned, yes/no columns get 55 and
// dates 85; text columns fall through to the name checks below.
GridColumn listColumn(const QString &field)
{
    const GridColumn column = ServiceRecord::column(field);
    switch (column.kind) {
    case GridColumn::Number:
        return column.sized(65).aligned(Qt::AlignRight | Qt::AlignVCenter);
    case GridColumn::YesNo:
        return column.sized(55);
    case GridColumn::Date:
        return column.sized(85);
    case GridColumn::Text:
        break;
    }
    // Any serial column, such as 新串码, gets 125; 顾客名称 gets 110; other text gets 85.
    if (field.contains(QStringLiteral("串码")))
        return column.sized(125);
    return column.sized(field == QStringLiteral("顾客名称") ? 110 : 85);
}

// The tab's fields are taken in ReminderStore's order and then passed through
// ServiceRecord::withTotals.
QList<GridColumn> listColumns(Tab tab)
{
    QList<GridColumn> columns;
    for (const QString &field : ReminderStore::fields(tab))
        columns << listColumn(field);
    return ServiceRecord::withTotals(columns);
}

} // namespace

Ttixing::Ttixing(QWidget *parent)
    : QWidget(parent),
      m_tabs(new QTabWidget(this)),
      m_openAtStart(new QCheckBox(QStringLiteral("软件启动后自动显示"), this)),
      m_live(new LiveList({QString::fromUtf8(ServiceRecord::TableName)}, this))
{
    setObjectName(QStringLiteral("tixing"));
    setWindowTitle(QStringLiteral("提醒"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    m_tabs->setObjectName(QStringLiteral("RzPageControl1"));
    m_openAtStart->setObjectName(QStringLiteral("CheckBox1"));
    m_openAtStart->setAccessibleName(m_openAtStart->text());
    m_tabs->setCornerWidget(m_openAtStart, Qt::TopRightCorner);

    // These calls follow the order of indexOf, because addPage appends to m_pages and page() reads
    // it back at that index; out of order, a tab would pair one page's box with another page's
    // grid.
    addPage(Tab::WaitingPickUp, QStringLiteral("接机超过"), QStringLiteral("天未维修领机的手机"));
    addPage(Tab::InRepair, QStringLiteral("领机后超过"), QStringLiteral("天未维修的手机"));
    addPage(Tab::Repaired, QStringLiteral("维修后超过"), QStringLiteral("天未返回交付给顾客的手机"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_live);
    // The reminders hold nothing of the clerk's that a refresh would drop.
    m_live->hookUp([] { return true; }, [this] { refreshPages(); });
    resize(1100, 520);
}

// The day box stands at the head of its page, between the two parts of its caption, where
// screen readers find it; the tab's caption repeats the caption with the days in use.
void Ttixing::addPage(Tab tab, const QString &before, const QString &after)
{
    // The object names follow the index: page 0 gets TabSheet4, Edit1 and DBGridEh1.
    const int index = ReminderStore::indexOf(tab);
    auto *sheet = new QWidget(m_tabs);
    sheet->setObjectName(QStringLiteral("TabSheet%1").arg(index + 4));
    auto *days = new QLineEdit(sheet);
    days->setObjectName(QStringLiteral("Edit%1").arg(index + 1));
    days->setAccessibleName(before + QStringLiteral("几") + after);
    days->setFixedWidth(36);
    days->setAlignment(Qt::AlignCenter);
    auto *lead = new QLabel(before, sheet);
    lead->setBuddy(days);

    auto *grid = new DataGrid(sheet);
    grid->setObjectName(QStringLiteral("DBGridEh%1").arg(index + 1));
    grid->view()->setObjectName(grid->objectName() + QStringLiteral("View"));
    grid->setAccessibleName(before + after);
    grid->setColumns(listColumns(tab));

    auto *daysRow = new QHBoxLayout;
    daysRow->setSpacing(3);
    daysRow->addWidget(lead);
    daysRow->addWidget(days);
    daysRow->addWidget(new QLabel(after, sheet));
    daysRow->addStretch();
    auto *sheetLayout = new QVBoxLayout(sheet);
    sheetLayout->setContentsMargins(2, 2, 2, 2);
    sheetLayout->addLayout(daysRow);
    sheetLayout->addWidget(grid);
    // The tab starts with no text and listTab sets it, e.g. 接机超过 7 天未维修领机的手机 for 7 days;
    // setAccessibleTabName assumes the tab landed at position index.
    m_tabs->addTab(sheet, QString());
    m_tabs->tabBar()->setAccessibleTabName(index, before + after);

    m_pages << Page{days, grid, before, after};
    // Every keystroke lists the tab again, so a half-typed count runs its query too.
    connect(days, &QLineEdit::textChanged, this, [this, tab] { listTab(tab); });
}

void Ttixing::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Only the first show loads the stored counts; later shows keep what the boxes hold.
    if (!m_prepared) {
        m_prepared = true;
        prepare();
    }
}

void Ttixing::prepare()
{
    m_openAtStart->setChecked(ReminderStore::openAtStart());
    for (Tab tab : ReminderStore::tabs) {
        {
            // The blocker keeps setText from listing the tab through textChanged, so the explicit
            // listTab below lists each tab once.
            const QSignalBlocker blocker(page(tab).days);
            page(tab).days->setText(ReminderStore::storedDays(tab));
        }
        listTab(tab);
    }
    m_tabs->setCurrentIndex(0);
}

void Ttixing::listTab(Tab tab)
{
    const Page &listed = page(tab);
    // The caption shows the count that ReminderStore::days derives from the text, not the raw
    // text. The caption is set before the query runs, so it changes even when the query fails.
    const int days = ReminderStore::days(tab, listed.days->text());
    m_tabs->setTabText(ReminderStore::indexOf(tab),
                       QStringLiteral("%1 %2 %3").arg(listed.before, QString::number(days), listed.after));
    // The overdue phones are judged against today's date.
    const ReminderStore::ListQuery query = ReminderStore::overdue(tab, days, QDate::currentDate());
    try {
        listed.grid->setQuery(query.statement, query.values);
    } catch (const Failure &error) {
        GeneralError::show(this, error.message());
    }
}

void Ttixing::refreshPages()
{
    try {
        // One try covers all pages, so the first failure ends the loop; the pages after it keep
        // their rows, and a single message is shown.
        for (const Page &each : m_pages)
            each.grid->refreshInPlace();
    } catch (const Failure &error) {
        GeneralError::show(this, error.message());
    }
}

void Ttixing::closeEvent(QCloseEvent *event)
{
    for (Tab tab : ReminderStore::tabs) {
        QLineEdit *days = page(tab).days;
        // An emptied box is filled with the tab's default before storing, with signals blocked so
        // that closing lists nothing; any other text is stored as it stands.
        if (days->text().isEmpty()) {
            const QSignalBlocker blocker(days);
            days->setText(QString::number(ReminderStore::defaultDays(tab)));
        }
        ReminderStore::storeDays(tab, days->text());
    }
    // A settings file that cannot be written is let go: the window closes all the same.
    ReminderStore::storeOpenAtStart(m_openAtStart->isChecked());
    QWidget::closeEvent(event);
}
