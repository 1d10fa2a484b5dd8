#pragma once
// One column of a data grid or check list: which field of the statement it shows, under
// which title, how wide, how aligned, how the stored value reads, and what its footer holds.
//
//     GridColumn("编号").titled("单据编号").sized(80)
//     GridColumn("维修价格", GridColumn::Number).footerSum()
//     GridColumn("已检测", GridColumn::YesNo).titled("已维修领机").footerLabel("合计维修价格")
//     GridColumn("借用备用机").markingRows()

#include <QString>
#include <QVariant>
#include <Qt>

struct GridColumn {
    enum Kind { Text, Number, YesNo, Date };
    enum Footer { NoFooter, FooterText, FooterCount, FooterSum };

    QString field;
    QString title;  // empty: the field name
    Kind kind = Text;
    int width = 80;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    Footer footer = NoFooter;
    QString footerText;  // for FooterText
    Qt::Alignment footerAlignment;  // none given: as the column's cells
    bool marksRow = false;

    GridColumn() = default;
    explicit GridColumn(const QString &field, Kind kind = Text);

    GridColumn titled(const QString &text) const;
    GridColumn sized(int pixels) const;
    GridColumn aligned(Qt::Alignment value) const;
    GridColumn footerLabel(const QString &text) const;  // a fixed text
    GridColumn footerCount() const;                     // the number of rows
    GridColumn footerSum() const;                       // the sum of this column's field
    GridColumn footerAligned(Qt::Alignment value) const;
    // A row with a value in this column is drawn on the attention background of the
    // program's look, so that it stands out of the list.
    GridColumn markingRows() const;

    QString caption() const;
    // How the footer's text stands in its cell.
    Qt::Alignment footerTextAlignment() const;

    // What a grid cell shows for a stored value: numbers as stored (12.5, 0), dates in the
    // program's format; nothing for yes/no, which shows as a check mark.
    QVariant displayValue(const QVariant &stored) const;
    // The value as text, yes/no as "是"/"否": what a list cell holds and a search looks at.
    QString text(const QVariant &stored) const;
    // The value as written to a file: numbers as numbers, everything else as its text.
    QVariant exportValue(const QVariant &stored) const;

    static QString numberText(double value);
};
