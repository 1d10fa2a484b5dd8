/*
 * Turns an ExportTable into the bytes of four file formats. forEachRow fixes the row order (title,
 * data rows, then the footer when present) for the text, CSV and RTF writers. html walks the same
 * rows itself so it can wrap them in thead, tbody and tfoot. Text, CSV and HTML are built as a
 * QString and encoded to GB18030 at the end. RTF is built directly as bytes: non-ASCII text
 * becomes unicode escapes, and only the font name is written as hex-escaped GB18030.
 */
#include "textexport.h"

#include "gb18030.h"

#include <QRegularExpression>

#include <algorithm>
#include <charconv>

namespace {

const QString lineEnd = QStringLiteral("\r\n");

// The values index the definitions array in rtf, so their order must stay Title, Data, Footer.
enum class RowKind { Title, Data, Footer };

// Calls `visit(cells, kind)` for the title row, every data row and the footer row.
template <typename Visit>
void forEachRow(const ExportTable &table, Visit visit)
{
    visit(table.titleRow(), RowKind::Title);
    for (const QVariantList &row : table.rows)
        visit(row, RowKind::Data);
    if (!table.footer.isEmpty())
        visit(table.footer, RowKind::Footer);
}

// Short rows read as empty cells past their end, so HTML and RTF write the same number of cells in
// every row.
QVariant cellAt(const QVariantList &cells, int column)
{
    return column < cells.size() ? cells.at(column) : QVariant();
}

QString htmlCell(const QVariant &cell)
{
    QString text = ExportCell::text(cell).toHtmlEscaped();
    // Windows line ends are reduced to one character first, so each break yields a single <br>.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// Appends `text` in RTF: special characters escaped, line breaks and tabs as control words.
void appendRtfText(QByteArray &out, const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
            // The trailing space ends the control word and is not printed.
            out += "\\line ";
        } else if (u == '\t') {
            out += "\\tab ";
        } else if (u < 0x20) {
            continue;  // carriage returns and other control characters carry nothing
        } else if (u < 0x80) {
            out += char(u);
        } else {
            // RTF takes UTF-16 code units as signed 16-bit numbers, each with one
            // fallback character for readers without unicode support.
            char number[8];
            const auto end = std::to_chars(number, number + sizeof number, int(qint16(u))).ptr;
            out += "\\u";
            out.append(number, end - number);
            out += '?';
        }
    }
}

// Right edges of the RTF table's cells in twips, from the widest text of each column.
QList<int> rtfCellEdges(const ExportTable &table)
{
    QList<int> edges;
    int edge = 0;
    for (const int width : table.columnWidths()) {
        // Allows about 110 twips per character plus padding, held between 700 and 4500. Width 10
        // gives 1300, width 50 is capped at 4500 and width 2 is raised to 700. Each edge is the
        // running sum of the widths up to it.
        edge += std::clamp(width * 110 + 200, 700, 4500);
        edges.append(edge);
    }
    return edges;
}


QString htmlRow(const QVariantList &cells, int columns, RowKind kind)
{
    QString out = QStringLiteral("<tr>");
    for (int column = 0; column < columns; ++column) {
        const QVariant cell = cellAt(cells, column);
        // Title cells become th; among the other cells only numbers get the right-aligned class.
        if (kind == RowKind::Title)
            out += QStringLiteral("<th>%1</th>").arg(htmlCell(cell));
        else if (ExportCell::isNumber(cell))
            out += QStringLiteral("<td class=\"n\">%1</td>").arg(htmlCell(cell));
        else
            out += QStringLiteral("<td>%1</td>").arg(htmlCell(cell));
    }
    return out + QStringLiteral("</tr>\r\n");
}

// A4 less two 2 cm margins, in twips.
constexpr int a4PortraitTextWidth = 11906 - 2 * 1134;

QByteArray rtfHex(const QByteArray &bytes)
{
    QByteArray out;
    for (const char byte : bytes)
        out += "\\'" + QByteArray::number(uchar(byte), 16).rightJustified(2, '0');
    return out;
}

// A row's definition: thin borders on every cell, the title row repeated on every page,
// the footer row shaded yellow as in the grid.
QByteArray rtfRowDefinition(const QList<int> &edges, RowKind kind)
{
    QByteArray out = "\\trowd\\trgaph60\\trleft0";
    // \trhdr marks the title row as the header that repeats on each page.
    if (kind == RowKind::Title)
        out += "\\trhdr";
    for (const int edge : edges) {
        out += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10"
               "\\clbrdrb\\brdrs\\brdrw10\\clbrdrr\\brdrs\\brdrw10";
        if (kind == RowKind::Footer)
            out += "\\clcbpat1";
        out += "\\cellx" + QByteArray::number(edge);
    }
    return out + "\r\n";
}

// Appends a row's cells: the title row bold, numbers aligned right.
void appendRtfCells(QByteArray &out, const QVariantList &cells, int columns, RowKind kind)
{
    for (int column = 0; column < columns; ++column) {
        const QVariant cell = cellAt(cells, column);
        const bool right = kind != RowKind::Title && ExportCell::isNumber(cell);
        // Every cell opens a fresh paragraph, so alignment does not carry over from the previous
        // cell.
        out += right ? "\\pard\\intbl\\qr " : "\\pard\\intbl\\ql ";
        if (kind == RowKind::Title)
            out += "{\\b ";
        appendRtfText(out, ExportCell::text(cell));
        if (kind == RowKind::Title)
            out += '}';
        out += "\\cell\r\n";
    }
    out += "\\row\r\n";
}

} // namespace

namespace TextExport {

QByteArray text(const ExportTable &table)
{
    // A run of breaks collapses into one space: "a\r\nb" becomes "a b".
    static const QRegularExpression breaks(QStringLiteral("[\t\r\n]+"));
    QString out;
    forEachRow(table, [&out](const QVariantList &cells, RowKind) {
        QStringList line;
        for (const QVariant &cell : cells)
            line.append(ExportCell::text(cell).replace(breaks, QStringLiteral(" ")));
        out += line.join(QLatin1Char('\t')) + lineEnd;
    });
    return Gb18030::encode(out);
}

QByteArray csv(const ExportTable &table)
{
    QString out;
    forEachRow(table, [&out](const QVariantList &cells, RowKind) {
        QStringList line;
        for (const QVariant &cell : cells) {
            QString text = ExportCell::text(cell);
            // Quotes are doubled before the cell is wrapped, so a"b is written as "a""b".
            text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
            line.append(QLatin1Char('"') + text + QLatin1Char('"'));
        }
        out += line.join(QLatin1Char(';')) + lineEnd;
    });
    return Gb18030::encode(out);
}

QByteArray html(const ExportTable &table, const QString &title)
{
    const int columns = table.columnCount();
    // The declared charset matches the GB18030 encoding of the output, and the title is
    // HTML-escaped.
    QString out = QStringLiteral(
        "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"gb18030\">\r\n<title>%1</title>\r\n"
        "<style>\r\n"
        "table { border-collapse: collapse; }\r\n"
        "th, td { border: 1px solid #808080; padding: 2px 6px; }\r\n"
        "td.n { text-align: right; }\r\n"
        "tfoot td { background: #ffff80; }\r\n"
        "</style>\r\n</head>\r\n<body>\r\n<table>\r\n").arg(title.toHtmlEscaped());
    out += QStringLiteral("<thead>\r\n") + htmlRow(table.titleRow(), columns, RowKind::Title)
        + QStringLiteral("</thead>\r\n<tbody>\r\n");
    for (const QVariantList &row : table.rows)
        out += htmlRow(row, columns, RowKind::Data);
    out += QStringLiteral("</tbody>\r\n");
    if (!table.footer.isEmpty())
        out += QStringLiteral("<tfoot>\r\n") + htmlRow(table.footer, columns, RowKind::Footer)
            + QStringLiteral("</tfoot>\r\n");
    out += QStringLiteral("</table>\r\n</body>\r\n</html>\r\n");
    return Gb18030::encode(out);
}

QByteArray rtf(const ExportTable &table)
{
    const int columns = table.columnCount();
    const QList<int> edges = rtfCellEdges(table);
    // The table counts as too wide for portrait A4 once its last edge passes 9638 twips (11906
    // less 2268). For example, 8 columns of width 10 end at 10400, and the page turns landscape.
    const bool wide = !edges.isEmpty() && edges.last() > a4PortraitTextWidth;
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\r\n"
                     "{\\fonttbl{\\f0\\fnil\\fcharset134 " + rtfHex(Gb18030::encode(QStringLiteral("宋体")))
        + "{\\*\\falt SimSun};}}\r\n"
          "{\\colortbl;\\red255\\green255\\blue128;}\r\n";
    // Landscape swaps the paper width and height.
    out += wide ? "\\paperw16838\\paperh11906\\landscape" : "\\paperw11906\\paperh16838";
    out += "\\margl1134\\margr1134\\margt1134\\margb1134\r\n\\f0\\fs20\r\n";
    // A table without columns writes no rows, only the closing empty paragraph.
    if (columns > 0) {
        const QByteArray definitions[] = {rtfRowDefinition(edges, RowKind::Title),
                                          rtfRowDefinition(edges, RowKind::Data),
                                          rtfRowDefinition(edges, RowKind::Footer)};
        forEachRow(table, [&](const QVariantList &cells, RowKind kind) {
            // One row definition per kind is built once and reused for every row of that kind.
            out += definitions[int(kind)];
            appendRtfCells(out, cells, columns, kind);
        });
    }
    out += "\\pard\\par\r\n}\r\n";
    return out;
}

} // namespace TextExport
