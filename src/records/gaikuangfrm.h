#pragma once
// The dashboard "服务台概况": at a glance, how many phones stand at each stage now (each
// figure a button that opens the history filtered to that stage), how many have waited
// longer than the reminders' days, the phones booked in and returned week by week with the
// median days a return took, and the faults and models booked in most often in the last 90
// days. It reads everything again when shown and on "刷新", and "保存图片" saves it as a
// PNG picture.

#include "records/store/dashboardstore.h"

#include <QDate>
#include <QWidget>

class LiveList;
class QChartView;
class QLabel;
class QPushButton;

class Tgaikuang : public QWidget {
    Q_OBJECT
public:
    explicit Tgaikuang(QWidget *parent = nullptr);

    // The day the figures are counted up to: the calendar's today unless set.
    void setToday(const QDate &day);
    // "刷新": reads every figure again and draws it.
    void refresh();
    // "保存图片".
    void savePicture();
    // The figures as last read.
    const DashboardStore::Figures &figures() const { return m_figures; }

signals:
    // A stage's figure was clicked: the history should list the phones of this filter.
    void historyRequested(const HistoryStore::Filter &filter);
    // A waiting figure was clicked: the reminders should open.
    void remindersRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Tile {
        QPushButton *button;
        QLabel *caption;
        QLabel *figure;
    };

    Tile addTile(const QString &name, const QString &caption, const QString &note, const QString &accent);
    QChartView *addChart(const QString &name, const QString &title);
    void arrange();
    QDate today() const;
    void showFigures();
    void drawWeeks();
    void drawTop(QChartView *view, const QString &title, const QList<DashboardStore::Tally> &tallies);

    QDate m_today;
    DashboardStore::Figures m_figures;
    QWidget *m_board;
    QLabel *m_updated;
    QList<Tile> m_stageTiles;
    QList<Tile> m_overdueTiles;
    QChartView *m_weeks;
    QChartView *m_faults;
    QChartView *m_models;
    QPushButton *m_refresh;
    QPushButton *m_save;
    QPushButton *m_quit;
    LiveList *m_live;
};
