#include "textexport.h"

#include "base/gb18030.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QStringEncoder>

#include <algorithm>
#include <charconv>

namespace {

using RowKind = ExportWriter::RowKind;

const QString lineEnd = QStringLiteral("\r\n");
// Text is gathered and handed to the device in pieces of about this size.
constexpr qsizetype chunk = 1 << 18;

QVariant cellAt(const QVariantList &cells, int column)
{
    return column < cells.size() ? cells.at(column) : QVariant();
}

// Bytes on their way to the device, in large writes; the first failing write is kept.
class ByteOut {
public:
    explicit ByteOut(QIODevice *device) : m_device(device) {}

    QByteArray &bytes() { return m_bytes; }
    void flushIfFull()
    {
        if (m_bytes.size() >= chunk)
            flush();
    }
    void flush()
    {
        if (m_failure.isEmpty() && !m_bytes.isEmpty()
            && m_device->write(m_bytes) != m_bytes.size())
            m_failure = m_device->errorString();
        m_bytes.resize(0);  // keeps the buffer for the next piece
    }
    QString failure() const { return m_failure; }

private:
    QIODevice *m_device;
    QByteArray m_bytes;
    QString m_failure;
};

// Text encoded in GB18030 on its way to the device. The encoder keeps its state between
// pieces, so a character of two UTF-16 units may straddle them.
class TextOut {
public:
    explicit TextOut(QIODevice *device) : m_out(device), m_encoder("GB18030") {}

    QString &text() { return m_text; }
    void flushIfFull()
    {
        if (m_text.size() >= chunk)
            flush();
    }
    void flush()
    {
        m_out.bytes() += m_encoder.encode(m_text);
        m_text.resize(0);  // keeps the buffer for the next piece
        m_out.flush();
    }
    QString failure() const { return m_out.failure(); }

private:
    ByteOut m_out;
    QStringEncoder m_encoder;
    QString m_text;
};

class PlainWriter : public ExportWriter {
public:
    PlainWriter(QIODevice *device, bool csv) : m_out(device), m_csv(csv) {}

    void begin(int, const QList<int> &) override {}
    void row(const QVariantList &cells, RowKind) override
    {
        static const QRegularExpression breaks(QStringLiteral("[\t\r\n]+"));
        QString &out = m_out.text();
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0)
                out += m_csv ? QLatin1Char(';') : QLatin1Char('\t');
            QString text = ExportCell::text(cells.at(i));
            if (m_csv) {
                text.replace(QLatin1Char('"'), QStringLiteral("\"\""));
                out += QLatin1Char('"') + text + QLatin1Char('"');
            } else {
                const bool breaking = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
                    return c == u'\t' || c == u'\r' || c == u'\n';
                });
                out += breaking ? text.replace(breaks, QStringLiteral(" ")) : text;
            }
        }
        out += lineEnd;
        m_out.flushIfFull();
    }
    void finish() override { m_out.flush(); }
    QString failure() const override { return m_out.failure(); }

private:
    TextOut m_out;
    bool m_csv;
};

QString htmlCell(const QVariant &cell)
{
    QString text = ExportCell::text(cell).toHtmlEscaped();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

// The page declares its language, so that browsers pick Chinese faces for the text, and
// keeps every cell on one line: a wide list scrolls sideways instead of squeezing its
// columns to a character each.
class HtmlWriter : public ExportWriter {
public:
    HtmlWriter(QIODevice *device, const QString &title) : m_out(device), m_title(title) {}

    void begin(int columns, const QList<int> &) override
    {
        m_columns = columns;
        m_out.text() += QStringLiteral(
            "<!DOCTYPE html>\r\n<html lang=\"zh-CN\">\r\n<head>\r\n<meta charset=\"gb18030\">\r\n"
            "<title>%1</title>\r\n"
            "<style>\r\n"
            "table { border-collapse: collapse; }\r\n"
            "th, td { border: 1px solid #808080; padding: 2px 6px; white-space: nowrap; }\r\n"
            "td.n { text-align: right; }\r\n"
            "tfoot td { background: #ffff80; }\r\n"
            "</style>\r\n</head>\r\n<body>\r\n<table>\r\n").arg(m_title.toHtmlEscaped());
    }
    void row(const QVariantList &cells, RowKind kind) override
    {
        QString &out = m_out.text();
        if (kind == RowKind::Title)
            out += QStringLiteral("<thead>\r\n");
        if (kind == RowKind::Footer) {
            closeBody();
            out += QStringLiteral("<tfoot>\r\n");
        }
        if (kind == RowKind::Data && !m_inBody) {
            out += QStringLiteral("<tbody>\r\n");
            m_inBody = true;
        }
        out += QStringLiteral("<tr>");
        for (int column = 0; column < m_columns; ++column) {
            const QVariant cell = cellAt(cells, column);
            if (kind == RowKind::Title)
                out += QStringLiteral("<th>") + htmlCell(cell) + QStringLiteral("</th>");
            else if (ExportCell::isNumber(cell))
                out += QStringLiteral("<td class=\"n\">") + htmlCell(cell) + QStringLiteral("</td>");
            else
                out += QStringLiteral("<td>") + htmlCell(cell) + QStringLiteral("</td>");
        }
        out += QStringLiteral("</tr>\r\n");
        if (kind == RowKind::Title)
            out += QStringLiteral("</thead>\r\n");
        if (kind == RowKind::Footer)
            out += QStringLiteral("</tfoot>\r\n");
        m_out.flushIfFull();
    }
    void finish() override
    {
        closeBody();
        m_out.text() += QStringLiteral("</table>\r\n</body>\r\n</html>\r\n");
        m_out.flush();
    }
    QString failure() const override { return m_out.failure(); }

private:
    void closeBody()
    {
        // An empty body still stands, so that every page has the same three sections.
        if (!m_inBody)
            m_out.text() += QStringLiteral("<tbody>\r\n");
        if (!m_bodyClosed)
            m_out.text() += QStringLiteral("</tbody>\r\n");
        m_inBody = true;
        m_bodyClosed = true;
    }

    TextOut m_out;
    QString m_title;
    int m_columns = 0;
    bool m_inBody = false;
    bool m_bodyClosed = false;
};

// Appends `text` in RTF: special characters escaped, line breaks and tabs as control words.
void appendRtfText(QByteArray &out, const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u == '\n') {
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

QByteArray rtfHex(const QByteArray &bytes)
{
    QByteArray out;
    for (const char byte : bytes)
        out += "\\'" + QByteArray::number(uchar(byte), 16).rightJustified(2, '0');
    return out;
}

// A4 in twips, with 2 cm margins.
constexpr int a4Short = 11906;
constexpr int a4Long = 16838;
constexpr int margin = 1134;
// Font sizes in half points: 10 point normally, down to 6 point for a wide list.
constexpr int normalFontSize = 20;
constexpr int smallestFontSize = 12;

// How the table lies on the page: the orientation, the font size and each cell's right
// edge. A list wider than a portrait page turns the page; one wider than the turned page
// takes a smaller font, and its columns shrink in proportion to fit the page exactly, so
// that a word processor never lays the table beyond the paper.
struct RtfLayout {
    bool landscape = false;
    int fontSize = normalFontSize;
    QList<int> edges;

    explicit RtfLayout(const QList<int> &widths)
    {
        // Width of a column at the normal font: its widest text plus the cell's padding.
        QList<double> natural;
        double total = 0;
        for (const int width : widths) {
            natural.append(std::clamp(width * 110 + 200, 700, 4500));
            total += natural.last();
        }
        const int portraitWidth = a4Short - 2 * margin;
        const int landscapeWidth = a4Long - 2 * margin;
        landscape = total > portraitWidth;
        const int available = landscape ? landscapeWidth : portraitWidth;
        if (total > available) {
            fontSize = std::max(smallestFontSize, int(normalFontSize * available / total));
            const double textScale = double(fontSize) / normalFontSize;
            double scaledTotal = 0;
            for (double &width : natural) {
                width = (width - 200) * textScale + 200;
                scaledTotal += width;
            }
            const double fit = std::min(1.0, available / scaledTotal);
            for (double &width : natural)
                width *= fit;
        }
        double edge = 0;
        for (const double width : natural) {
            edge += width;
            edges.append(std::min(int(edge), available));
        }
    }
};

class RtfWriter : public ExportWriter {
public:
    explicit RtfWriter(QIODevice *device) : m_out(device) {}

    void begin(int columns, const QList<int> &widths) override
    {
        m_columns = columns;
        const RtfLayout layout(widths.mid(0, columns));
        QByteArray &out = m_out.bytes();
        out += "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\r\n"
               "{\\fonttbl{\\f0\\fnil\\fcharset134 ";
        out += rtfHex(Gb18030::encode(QStringLiteral("宋体")));
        out += "{\\*\\falt SimSun};}}\r\n"
               "{\\colortbl;\\red255\\green255\\blue128;}\r\n";
        out += layout.landscape ? "\\paperw16838\\paperh11906\\landscape"
                                : "\\paperw11906\\paperh16838";
        out += "\\margl1134\\margr1134\\margt1134\\margb1134\r\n\\f0\\fs"
            + QByteArray::number(layout.fontSize) + "\r\n";
        for (const RowKind kind : {RowKind::Title, RowKind::Data, RowKind::Footer})
            m_definitions[int(kind)] = definition(layout.edges, kind);
    }
    void row(const QVariantList &cells, RowKind kind) override
    {
        if (m_columns == 0)
            return;
        QByteArray &out = m_out.bytes();
        out += m_definitions[int(kind)];
        // The title row bold, numbers aligned right.
        for (int column = 0; column < m_columns; ++column) {
            const QVariant cell = cellAt(cells, column);
            const bool right = kind != RowKind::Title && ExportCell::isNumber(cell);
            out += right ? "\\pard\\intbl\\qr " : "\\pard\\intbl\\ql ";
            if (kind == RowKind::Title)
                out += "{\\b ";
            appendRtfText(out, ExportCell::text(cell));
            if (kind == RowKind::Title)
                out += '}';
            out += "\\cell\r\n";
        }
        out += "\\row\r\n";
        m_out.flushIfFull();
    }
    void finish() override
    {
        m_out.bytes() += "\\pard\\par\r\n}\r\n";
        m_out.flush();
    }
    QString failure() const override { return m_out.failure(); }

private:
    // A row's definition: thin borders on every cell, the title row repeated on every
    // page, the footer row shaded yellow as in the grid.
    static QByteArray definition(const QList<int> &edges, RowKind kind)
    {
        QByteArray out = "\\trowd\\trgaph60\\trleft0";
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

    ByteOut m_out;
    int m_columns = 0;
    QByteArray m_definitions[3];
};

} // namespace

namespace TextExport {

std::unique_ptr<ExportWriter> writer(ExportFormat format, QIODevice *device, const QString &title)
{
    switch (format) {
    case ExportFormat::Text:
        return std::make_unique<PlainWriter>(device, false);
    case ExportFormat::Csv:
        return std::make_unique<PlainWriter>(device, true);
    case ExportFormat::Html:
        return std::make_unique<HtmlWriter>(device, title);
    case ExportFormat::Rtf:
        return std::make_unique<RtfWriter>(device);
    case ExportFormat::Xls:
        break;
    }
    return nullptr;
}

} // namespace TextExport
