/*
 * Shows the service desk dashboard. Five tiles count phones by stage, three tiles count overdue
 * phones, and three charts show weekly intake and returns, top faults and top models. refresh
 * reads all figures at once through DashboardStore::read for today() into m_figures. showFigures
 * then rewrites every tile and redraws each chart from that one snapshot. The dashboard refreshes
 * on each showing, on 刷新, and whenever the LiveList hooked to the service record table reports a
 * write. Stage tiles emit historyRequested with a filter for their stage, overdue tiles emit
 * remindersRequested, and 保存图片 saves only the board as PNG.
 */
#include "gaikuangfrm.h"

#include "base/osreason.h"
#include "core/servicerecord.h"
#include "grid/livelist.h"
#include "widgets/generalerror.h"
#include "widgets/formhelpers.h"
#include "widgets/prompt.h"
#include "sql/sql.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QLineSeries>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

namespace {

using DashboardStore::Stage;

// One stage tile's look: its object name, caption, tooltip note and the accent used for its border
// strip and figure.
struct StageLook {
    Stage stage;
    const char *name;
    const char *caption;
    const char *note;
    const char *accent;
};

// The tiles are made in this order, and showFigures reads stage counts by the same index, so this
// order must match the order of m_figures.stages.
const StageLook stageLooks[] = {
    {Stage::WaitingPickUp, "StageTile1", "未领机", "等待维修领机", "#2f6db5"},
    {Stage::InRepair, "StageTile2", "维修中", "已领机，未出结果", "#d9822b"},
    {Stage::Repaired, "StageTile3", "待返回", "维修完毕，未交付", "#1b998b"},
    {Stage::Returned, "StageTile4", "本月已交付", "本月交付给顾客", "#3d9a3d"},
    {Stage::SentBack, "StageTile5", "已退货", "未修退回顾客", "#7a7f87"},
};

// An overdue tile takes overdueAccent when it counts any phone and quietAccent at zero.
const char *const overdueAccent = "#c0392b";
const char *const quietAccent = "#9aa3ad";

// The tab is the overdue tile's position: 0 and 1 pick their own wording, and any other value
// takes the last. For example, tab 1 with 7 days gives 领机超过7天未维修.
QString overdueCaption(int tab, int days)
{
    switch (tab) {
    case 0:
        return QStringLiteral("接机超过%1天未领机").arg(days);
    case 1:
        return QStringLiteral("领机超过%1天未维修").arg(days);
    default:
        return QStringLiteral("维修超过%1天未返回").arg(days);
    }
}

QPushButton *button(const QString &name, const QString &text, QWidget *parent)
{
    QPushButton *created = Form::button(name, text, parent);
    created->setMinimumWidth(88);
    return created;
}

// The selector names one object, so each tile carries its own accent in the wide left border.
QString tileStyle(const QString &name, const QString &accent)
{
    return QStringLiteral("QPushButton#%1 { background: white; border: 1px solid #cfd8e3; border-left: 6px solid %2;"
                          " border-radius: 4px; text-align: left; }"
                          " QPushButton#%1:hover { background: #eef4fb; }"
                          " QPushButton#%1:pressed { background: #dde8f5; }"
                          " QPushButton#%1:focus { border-color: %2; }")
        .arg(name, accent);
}

// A label on a tile: the tile's background shows through it.
QString labelStyle(const QString &colour)
{
    return QStringLiteral("QLabel { background: transparent; border: none; color: %1; }").arg(colour);
}

// removeAllSeries deletes the series, but removeAxis only detaches an axis, so each axis is
// deleted here rather than piling up on every redraw. axes() returns a copy, so removing axes
// while looping does not disturb the loop.
void removeEverything(QChart *chart)
{
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
}

// A value axis from 0 to a round number above `largest`, whole numbers only.
QValueAxis *countAxis(double largest, const QString &title)
{
    auto *axis = new QValueAxis;
    // The top is never below 4, so a chart of all zeros still shows a scale; applyNiceNumbers then
    // rounds the ends to nice values.
    axis->setRange(0, std::max(largest, 4.0));
    axis->applyNiceNumbers();
    axis->setLabelFormat(QStringLiteral("%.0f"));
    axis->setTitleText(title);
    return axis;
}

} // namespace

// addChart parents the chart views to m_board, so m_board must be constructed before them, which
// depends on the order the members are declared in.
Tgaikuang::Tgaikuang(QWidget *parent)
    : QWidget(parent),
      m_board(new QWidget(this)),
      m_updated(new QLabel(this)),
      m_weeks(addChart(QStringLiteral("Chart1"), QStringLiteral("近12周接机与返回"))),
      m_faults(addChart(QStringLiteral("Chart2"), QStringLiteral("近90天故障现象前十"))),
      m_models(addChart(QStringLiteral("Chart3"), QStringLiteral("近90天送修型号前十"))),
      m_refresh(button(QStringLiteral("BitBtn1"), QStringLiteral("刷新"), this)),
      m_save(button(QStringLiteral("BitBtn2"), QStringLiteral("保存图片"), this)),
      m_quit(button(QStringLiteral("BitBtn3"), QStringLiteral("退出"), this)),
      m_live(new LiveList({QString::fromUtf8(ServiceRecord::TableName)}, this))
{
    setObjectName(QStringLiteral("gaikuang"));
    setWindowTitle(QStringLiteral("服务台概况"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    m_board->setObjectName(QStringLiteral("Board"));
    m_updated->setObjectName(QStringLiteral("LabelUpdated"));

    for (const StageLook &look : stageLooks) {
        m_stageTiles << addTile(QString::fromLatin1(look.name), QString::fromUtf8(look.caption),
                                QString::fromUtf8(look.note), QString::fromLatin1(look.accent));
        // Each tile captures its own stage by value; today() is read at click time, so a day set
        // through setToday applies.
        connect(m_stageTiles.last().button, &QPushButton::clicked, this, [this, stage = look.stage] {
            emit historyRequested(DashboardStore::historyFilter(stage, today()));
        });
    }
    // The three overdue tiles, one per overdueCaption tab, show 0 days and the quiet accent until
    // the first refresh.
    for (int tab = 0; tab < 3; ++tab) {
        const QString name = QStringLiteral("OverdueTile%1").arg(tab + 1);
        m_overdueTiles << addTile(name, overdueCaption(tab, 0), QStringLiteral("单击打开提醒窗口"),
                                  QString::fromLatin1(quietAccent));
        connect(m_overdueTiles.last().button, &QPushButton::clicked, this, &Tgaikuang::remindersRequested);
    }
    arrange();
    resize(1340, 580);

    connect(m_refresh, &QPushButton::clicked, this, &Tgaikuang::refresh);
    // The dashboard only shows: other desks' writes are counted in at once.
    m_live->hookUp([] { return true; }, [this] { refresh(); });
    connect(m_save, &QPushButton::clicked, this, &Tgaikuang::savePicture);
    connect(m_quit, &QPushButton::clicked, this, [this] { Form::closeWithFrame(this); });
}

Tgaikuang::Tile Tgaikuang::addTile(const QString &name, const QString &caption, const QString &note,
                                   const QString &accent)
{
    // The labels start without a parent; adding them to the layout set on the button reparents
    // them to it. The dash stands until the first refresh.
    Tile tile{new QPushButton(m_board), new QLabel(caption), new QLabel(QStringLiteral("–"))};
    tile.button->setObjectName(name);
    tile.button->setAccessibleName(caption);
    tile.button->setToolTip(note);
    tile.button->setAutoDefault(false);
    tile.button->setCursor(Qt::PointingHandCursor);
    tile.button->setMinimumSize(120, 92);
    // Tiles share the row's width but keep a fixed height.
    tile.button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tile.button->setStyleSheet(tileStyle(name, accent));
    tile.caption->setObjectName(name + QStringLiteral("Caption"));
    tile.figure->setObjectName(name + QStringLiteral("Figure"));
    QFont captionFont = tile.caption->font();
    captionFont.setPixelSize(14);
    captionFont.setBold(true);
    tile.caption->setFont(captionFont);
    QFont figureFont = tile.figure->font();
    figureFont.setPixelSize(34);
    figureFont.setBold(true);
    tile.figure->setFont(figureFont);
    auto *noteLabel = new QLabel(note);
    QFont noteFont = noteLabel->font();
    noteFont.setPixelSize(12);
    noteLabel->setFont(noteFont);
    // The labels only show: a click anywhere on the tile is the button's.
    auto *column = new QVBoxLayout(tile.button);
    column->setContentsMargins(12, 6, 6, 6);
    column->setSpacing(0);
    for (QLabel *label : {tile.caption, tile.figure, noteLabel}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(label);
    }
    tile.caption->setStyleSheet(labelStyle(QStringLiteral("#1f2933")));
    noteLabel->setStyleSheet(labelStyle(QStringLiteral("#6b7480")));
    tile.figure->setStyleSheet(labelStyle(accent));
    return tile;
}

QChartView *Tgaikuang::addChart(const QString &name, const QString &title)
{
    auto *chart = new QChart;
    // Without animation, a redraw and a grab show the final bars at once.
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setMargins(QMargins(2, 2, 2, 2));
    chart->setBackgroundRoundness(4);
    QFont titleFont = chart->titleFont();
    titleFont.setPixelSize(15);
    titleFont.setBold(true);
    chart->setTitleFont(titleFont);
    chart->setTitle(title);
    // The view takes ownership of the chart.
    auto *view = new QChartView(chart, m_board);
    view->setObjectName(name);
    view->setAccessibleName(title);
    view->setRenderHint(QPainter::Antialiasing);
    view->setMinimumSize(260, 220);
    return view;
}

void Tgaikuang::arrange()
{
    auto *title = new QLabel(QStringLiteral("服务台概况"), this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(22);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: #1d3d5c;"));
    m_updated->setStyleSheet(QStringLiteral("color: #4a5560;"));

    auto *header = new QHBoxLayout;
    header->addWidget(title);
    header->addSpacing(16);
    header->addWidget(m_updated);
    header->addStretch();
    for (QPushButton *each : {m_refresh, m_save, m_quit})
        header->addWidget(each);

    // The picture "保存图片" saves: the figures and the charts, without the buttons.
    auto *grid = new QGridLayout(m_board);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    for (const Tile &tile : m_stageTiles)
        tiles->addWidget(tile.button);
    tiles->addSpacing(16);
    for (const Tile &tile : m_overdueTiles)
        tiles->addWidget(tile.button);
    // The tiles span all three columns of row 0. Row 1 holds the charts, and the weeks chart gets
    // 12 of the 22 width shares, each top-ten chart 5.
    grid->addLayout(tiles, 0, 0, 1, 3);
    grid->addWidget(m_weeks, 1, 0);
    grid->addWidget(m_faults, 1, 1);
    grid->addWidget(m_models, 1, 2);
    grid->setColumnStretch(0, 12);
    grid->setColumnStretch(1, 5);
    grid->setColumnStretch(2, 5);
    grid->setRowStretch(1, 1);
    m_board->setStyleSheet(QStringLiteral("QWidget#Board { background: #eef1f5; }"));
    // Lets this plain QWidget paint the background from its style sheet, which grab() then
    // captures.
    m_board->setAttribute(Qt::WA_StyledBackground);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 8);
    layout->setSpacing(4);
    layout->addLayout(header);
    // The live list sits above the board, so it is not part of the saved picture.
    layout->addWidget(m_live);
    layout->addWidget(m_board, 1);
}

void Tgaikuang::setToday(const QDate &day) { m_today = day; }

// An invalid m_today falls back to the system date, so setToday with an invalid date returns the
// dashboard to the live day.
QDate Tgaikuang::today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }

void Tgaikuang::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Every showing reads fresh figures.
    refresh();
}

void Tgaikuang::refresh()
{
    try {
        // Only SqlError is caught; on failure m_figures keeps its previous snapshot and nothing is
        // redrawn.
        m_figures = DashboardStore::read(today());
    } catch (const SqlError &error) {
        GeneralError::show(this, error.message());
        return;
    }
    showFigures();
}

void Tgaikuang::showFigures()
{
    // The stamp pairs the day the figures count to, written in the default locale, with the clock
    // time of this drawing.
    m_updated->setText(QStringLiteral("统计至 %1    更新于 %2")
                           .arg(QLocale().toString(m_figures.today, QStringLiteral("yyyy年M月d日 dddd")),
                                QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
    for (int i = 0; i < m_stageTiles.size(); ++i) {
        const Tile &tile = m_stageTiles.at(i);
        // value(i) gives 0 when the store returned fewer counts than there are tiles.
        tile.figure->setText(QString::number(m_figures.stages.value(i)));
        tile.button->setAccessibleDescription(QStringLiteral("%1部，单击查看明细").arg(m_figures.stages.value(i)));
    }
    for (int i = 0; i < m_overdueTiles.size(); ++i) {
        const Tile &tile = m_overdueTiles.at(i);
        const int phones = m_figures.overdue.value(i);
        // The accent is chosen on each refresh, so a tile turns back to quiet once its count falls
        // to zero.
        const QString accent = QString::fromLatin1(phones > 0 ? overdueAccent : quietAccent);
        // The days in the caption come from the figures, replacing the 0 shown before the first
        // refresh.
        tile.caption->setText(overdueCaption(i, m_figures.overdueDays.value(i)));
        tile.button->setAccessibleName(tile.caption->text());
        tile.button->setAccessibleDescription(QStringLiteral("%1部").arg(phones));
        tile.figure->setText(QString::number(phones));
        tile.figure->setStyleSheet(labelStyle(accent));
        tile.button->setStyleSheet(tileStyle(tile.button->objectName(), accent));
    }
    drawWeeks();
    drawTop(m_faults, QStringLiteral("近90天故障现象前十"), m_figures.faults);
    drawTop(m_models, QStringLiteral("近90天送修型号前十"), m_figures.models);
}

void Tgaikuang::drawWeeks()
{
    QChart *chart = m_weeks->chart();
    // Starts from an empty chart each time; the series and axes of the last draw are deleted
    // first.
    removeEverything(chart);
    auto *bookedIn = new QBarSet(QStringLiteral("接机"));
    auto *returned = new QBarSet(QStringLiteral("返回"));
    bookedIn->setColor(QColor(0x2f, 0x6d, 0xb5));
    returned->setColor(QColor(0x3d, 0x9a, 0x3d));
    auto *median = new QLineSeries;
    median->setName(QStringLiteral("返回用时中位数（天，右轴）"));
    median->setColor(QColor(0xd9, 0x82, 0x2b));
    median->setPointsVisible(true);
    median->setPointLabelsVisible(true);
    median->setPointLabelsFormat(QStringLiteral("@yPoint"));
    median->setPointLabelsClipping(false);
    QStringList weeks;
    int most = 0;
    double longest = 0;
    for (int i = 0; i < m_figures.weeks.size(); ++i) {
        const DashboardStore::Week &week = m_figures.weeks.at(i);
        *bookedIn << week.bookedIn;
        *returned << week.returned;
        // most is the tallest bar of either set, and it scales the left axis.
        most = std::max({most, week.bookedIn, week.returned});
        // A week without returns took no time: the line touches the axis there, without a
        // point or a "0" that would read as returns on the same day.
        const double days = week.medianDays.value_or(0);
        // The x value is the week's index, matching its place on the category axis.
        median->append(i, days);
        if (!week.medianDays)
            median->setPointConfiguration(i, {{QXYSeries::PointConfiguration::Visibility, false},
                                              {QXYSeries::PointConfiguration::LabelVisibility, false}});
        longest = std::max(longest, days);
        weeks << week.monday.toString(QStringLiteral("MM-dd"));
    }
    auto *bars = new QBarSeries;
    bars->append(bookedIn);
    bars->append(returned);
    chart->addSeries(bars);
    chart->addSeries(median);

    auto *axisWeeks = new QBarCategoryAxis;
    axisWeeks->append(weeks);
    axisWeeks->setTitleText(QStringLiteral("周（自周一起）"));
    chart->addAxis(axisWeeks, Qt::AlignBottom);
    bars->attachAxis(axisWeeks);
    median->attachAxis(axisWeeks);
    // The bars keep to the lower two thirds, the line of days runs above them.
    QValueAxis *axisPhones = countAxis(most * 1.5, QStringLiteral("手机（部）"));
    // For example, a tallest bar of 20 asks for a range of 0 to 30 before rounding, so that bar
    // reaches about two thirds of the height.
    chart->addAxis(axisPhones, Qt::AlignLeft);
    bars->attachAxis(axisPhones);
    // The right axis leaves 15% of room above the longest median for its point label; like every
    // count axis, it reaches at least 4.
    QValueAxis *axisDays = countAxis(longest * 1.15, QStringLiteral("天"));
    axisDays->setGridLineVisible(false);
    // Labels in the line's colour tie the right axis to the median line.
    axisDays->setLabelsColor(median->color());
    chart->addAxis(axisDays, Qt::AlignRight);
    median->attachAxis(axisDays);
    chart->legend()->setAlignment(Qt::AlignBottom);
}

void Tgaikuang::drawTop(QChartView *view, const QString &title, const QList<DashboardStore::Tally> &tallies)
{
    QChart *chart = view->chart();
    removeEverything(chart);
    // With no tallies the title says so, and the empty series and axes are still built.
    chart->setTitle(tallies.isEmpty() ? title + QStringLiteral("（暂无数据）") : title);
    chart->legend()->hide();
    auto *phones = new QBarSet(QStringLiteral("手机（部）"));
    phones->setColor(QColor(0x2f, 0x6d, 0xb5));
    phones->setLabelColor(QColor(0x1d, 0x3d, 0x5c));
    QStringList values;
    int most = 0;
    // The bars stand from the bottom up: the most frequent last, so that it is drawn on top.
    for (auto tally = tallies.crbegin(); tally != tallies.crend(); ++tally) {
        *phones << tally->phones;
        values << tally->value;
        most = std::max(most, tally->phones);
    }
    auto *series = new QHorizontalBarSeries;
    series->append(phones);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    // Bars fill 70% of each category's height.
    series->setBarWidth(0.7);
    chart->addSeries(series);
    auto *axisValues = new QBarCategoryAxis;
    axisValues->append(values);
    chart->addAxis(axisValues, Qt::AlignLeft);
    series->attachAxis(axisValues);
    // Room right of the longest bar for its figure.
    QValueAxis *axisPhones = countAxis(most * 1.25, QString());
    // Hidden, because the labels at the bar ends already give the figures.
    axisPhones->setVisible(false);
    chart->addAxis(axisPhones, Qt::AlignBottom);
    series->attachAxis(axisPhones);
}

void Tgaikuang::savePicture()
{
    Prompt::FileRequest request;
    request.caption = QStringLiteral("保存图片");
    request.types = {{QStringLiteral("PNG图片"), QStringLiteral("*.png")}};
    // The default name carries the figures' day as yyyyMMdd, not the day of saving.
    request.fileName = QStringLiteral("服务台概况%1.png").arg(m_figures.today.toString(QStringLiteral("yyyyMMdd")));
    const std::optional<Prompt::FileChoice> choice = Prompt::saveFile(this, request);
    if (!choice)
        return;
    QString path = choice->path;
    // .png is added unless the name already ends with it in any letter case: "board" becomes
    // "board.png", while "BOARD.PNG" stays as it is.
    if (!path.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    // Written beside the target and renamed into place: a failure leaves no partial picture.
    QSaveFile file(path);
    // A failed open skips the grab and the commit, and a QSaveFile left uncommitted discards its
    // temporary file. Only m_board is grabbed, so the header and the live list are left out.
    if (!file.open(QIODevice::WriteOnly) || !m_board->grab().save(&file, "PNG") || !file.commit()) {
        Prompt::message(this, QStringLiteral("图片保存失败：%1").arg(OsReason::explained(file.errorString())), QStringLiteral("错误"),
                        Prompt::Icon::Error);
        return;
    }
    // Reached only after commit has moved the picture into place.
    Prompt::message(this, QStringLiteral("图片保存成功！"), QStringLiteral("提示"), Prompt::Icon::Information);
}
