/*
 * Each builder copies the column, changes one setting and returns the copy, so a column is
 * declared in one chained expression. The other methods turn a stored value into what a grid cell
 * shows, what a list holds and searches, and what an export writes.
 */
#include "gridcolumn.h"

#include "base/dateformat.h"

GridColumn::GridColumn(const QString &fieldName, Kind fieldKind) : field(fieldName), kind(fieldKind) {}

GridColumn GridColumn::titled(const QString &text) const
{
    // The builders work on a copy and leave the column they are called on unchanged, which lets
    // them stay const and chain.
    GridColumn column = *this;
    column.title = text;
    return column;
}

GridColumn GridColumn::sized(int pixels) const
{
    GridColumn column = *this;
    column.width = pixels;
    return column;
}

GridColumn GridColumn::aligned(Qt::Alignment value) const
{
    GridColumn column = *this;
    column.alignment = value;
    return column;
}

GridColumn GridColumn::footerLabel(const QString &text) const
{
    GridColumn column = *this;
    column.footer = FooterText;
    column.footerText = text;
    return column;
}

GridColumn GridColumn::footerCount() const
{
    GridColumn column = *this;
    column.footer = FooterCount;
    return column;
}

GridColumn GridColumn::footerSum() const
{
    GridColumn column = *this;
    column.footer = FooterSum;
    return column;
}

GridColumn GridColumn::footerAligned(Qt::Alignment value) const
{
    GridColumn column = *this;
    column.footerAlignment = value;
    return column;
}

GridColumn GridColumn::markingRows() const
{
    GridColumn column = *this;
    column.marksRow = true;
    return column;
}


QString GridColumn::caption() const { return title.isEmpty() ? field : title; }

Qt::Alignment GridColumn::footerTextAlignment() const
{
    // An empty flag set means no footer alignment was chosen, so the footer follows the cells.
    return footerAlignment == Qt::Alignment() ? alignment : footerAlignment;
}

QVariant GridColumn::displayValue(const QVariant &stored) const
{
    // Yes/no gives an invalid QVariant rather than an empty text.
    return kind == YesNo ? QVariant() : QVariant(text(stored));
}

QString GridColumn::text(const QVariant &stored) const
{
    // Null reads empty for every kind, so a null yes/no shows neither 是 nor 否.
    if (stored.isNull())
        return QString();
    switch (kind) {
    case Number: {
        bool isNumber = false;
        const double value = stored.toDouble(&isNumber);
        // A number column holding text that does not convert shows that text unchanged.
        return isNumber ? numberText(value) : stored.toString();
    }
    case YesNo:
        // Any nonzero value reads 是: 2 gives 是, 0 gives 否.
        return stored.toLongLong() != 0 ? QStringLiteral("是") : QStringLiteral("否");
    case Date:
        return DateFormat::storedText(stored.toString());
    case Text:
        break;
    }
    return stored.toString();
}

QVariant GridColumn::exportValue(const QVariant &stored) const
{
    bool isNumber = false;
    const double value = stored.toDouble(&isNumber);
    // A null value goes through text and exports as an empty string, not as 0.
    if (kind == Number && !stored.isNull() && isNumber)
        return value;
    return text(stored);
}

QString GridColumn::numberText(double value)
{
    // Up to 15 significant digits: 12.5 stays 12.5, 12.0 reads 12, and sums of prices
    // show no binary noise.
    return QString::number(value, 'g', 15);
}
