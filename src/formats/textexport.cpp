#include "textexport.h"

#include "base/gb18030.h"

#include <QDir>
#include <QIODevice>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <algorithm>
#include <charconv>
#include <memory>
#include <vector>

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
// Font sizes in half points: 10 point normally, down to 8 point for a wide list.
constexpr int normalFontSize = 20;
constexpr int smallestFontSize = 16;
// A cell's width in twips: its padding, and the bounds beyond which its text wraps or it
// is left wider than its text.
constexpr int cellPadding = 200;
constexpr int narrowestCell = 600;
constexpr int widestCell = 4500;
// How many columns open every part of a list split into parts: the record's number.
constexpr int keyColumns = 1;

// A column's width at the font size `fontSize`, for its widest text in half-width
// characters.
int columnWidth(int characters, int fontSize)
{
    return std::clamp(characters * 110 * fontSize / normalFontSize + cellPadding, narrowestCell, widestCell);
}

// How the list lies on the page: the orientation, the font size and its parts, each part
// a table of some of its columns. A list wider than a portrait page turns the page; one
// wider than the turned page takes a smaller font, down to 8 point; one wider still is
// split into parts as wide as the page, one after the other, each beginning with the
// list's first column so that every row can be told in every part. Columns keep the
// width their text needs at the font: a list is never squeezed to fit.
struct RtfLayout {
    struct Part {
        QList<int> columns;  // indexes into the list's columns
        QList<int> edges;    // each cell's right edge
    };

    bool landscape = false;
    int fontSize = normalFontSize;
    QList<Part> parts;

    explicit RtfLayout(const QList<int> &widths)
    {
        const int portraitWidth = a4Short - 2 * margin;
        const int landscapeWidth = a4Long - 2 * margin;
        landscape = total(widths, normalFontSize) > portraitWidth;
        const int available = landscape ? landscapeWidth : portraitWidth;
        // The largest font at which the list needs no more parts than at the smallest.
        const qsizetype fewest = split(widths, smallestFontSize, available).size();
        for (fontSize = normalFontSize; fontSize > smallestFontSize; fontSize -= 2) {
            if (split(widths, fontSize, available).size() == fewest)
                break;
        }
        parts = split(widths, fontSize, available);
    }

    static int total(const QList<int> &widths, int fontSize)
    {
        int sum = 0;
        for (const int width : widths)
            sum += columnWidth(width, fontSize);
        return sum;
    }

    // The columns in parts no wider than `available`, each part but the first beginning
    // with the key columns; every part takes at least one column of its own.
    static QList<Part> split(const QList<int> &widths, int fontSize, int available)
    {
        const int keys = std::min<int>(keyColumns, int(widths.size()));
        QList<Part> parts;
        Part part;
        int edge = 0;
        for (int column = 0; column < widths.size(); ++column) {
            const int width = columnWidth(widths.at(column), fontSize);
            if (edge + width > available && part.columns.size() > (parts.isEmpty() ? 0 : keys)) {
                parts.append(part);
                part = Part();
                edge = 0;
                for (int key = 0; key < keys; ++key) {
                    edge += columnWidth(widths.at(key), fontSize);
                    part.columns.append(key);
                    part.edges.append(edge);
                }
            }
            edge += width;
            part.columns.append(column);
            part.edges.append(std::min(edge, available));
        }
        parts.append(part);
        return parts;
    }
};
// A part of a split list on its way to a temporary file, until the parts before it are
// written.
class RtfSpill {
public:
    RtfSpill() : m_out(&m_file)
    {
        m_file.setFileTemplate(QDir::temp().filePath(QStringLiteral("brenvik-rtf-XXXXXX")));
        if (!m_file.open())
            m_failure = m_file.errorString();
    }
    QByteArray &bytes() { return m_out.bytes(); }
    void flushIfFull() { m_out.flushIfFull(); }
    // Appends everything written here to `out`.
    void copyTo(ByteOut &out)
    {
        m_out.flush();
        if (!failure().isEmpty() || !m_file.seek(0)) {
            m_failure = failure().isEmpty() ? m_file.errorString() : failure();
            return;
        }
        while (!m_file.atEnd()) {
            const QByteArray piece = m_file.read(chunk);
            if (piece.isEmpty()) {
                m_failure = m_file.errorString();
                return;
            }
            out.bytes() += piece;
            out.flushIfFull();
        }
    }
    QString failure() const { return m_failure.isEmpty() ? m_out.failure() : m_failure; }

private:
    QTemporaryFile m_file;
    ByteOut m_out;
    QString m_failure;
};

class RtfWriter : public ExportWriter {
public:
    explicit RtfWriter(QIODevice *device) : m_out(device) {}

    void begin(int columns, const QList<int> &widths) override
    {
        m_columns = columns;
        m_layout = RtfLayout(widths.mid(0, columns));
        QByteArray &out = m_out.bytes();
        out += "{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\r\n"
               "{\\fonttbl{\\f0\\fnil\\fcharset134 ";
        out += rtfHex(Gb18030::encode(QStringLiteral("宋体")));
        out += "{\\*\\falt SimSun};}}\r\n"
               "{\\colortbl;\\red255\\green255\\blue128;}\r\n";
        out += m_layout.landscape ? "\\paperw16838\\paperh11906\\landscape"
                                  : "\\paperw11906\\paperh16838";
        out += "\\margl1134\\margr1134\\margt1134\\margb1134\r\n\\f0\\fs"
            + QByteArray::number(m_layout.fontSize) + "\r\n";
        const qsizetype parts = m_layout.parts.size();
        for (const RtfLayout::Part &part : std::as_const(m_layout.parts)) {
            for (const RowKind kind : {RowKind::Title, RowKind::Data, RowKind::Footer})
                m_definitions[int(kind)].append(definition(part.edges, kind));
        }
        if (parts > 1)
            heading(out, 0);
        for (qsizetype part = 1; part < parts; ++part)
            m_spills.push_back(std::make_unique<RtfSpill>());
    }
    void row(const QVariantList &cells, RowKind kind) override
    {
        if (m_columns == 0)
            return;
        for (qsizetype part = 0; part < m_layout.parts.size(); ++part) {
            QByteArray &out = part == 0 ? m_out.bytes() : m_spills.at(part - 1)->bytes();
            out += m_definitions[int(kind)].at(part);
            for (const int column : m_layout.parts.at(part).columns)
                appendCell(out, cellAt(cells, column), kind);
            out += "\\row\r\n";
        }
        m_out.flushIfFull();
        for (const std::unique_ptr<RtfSpill> &spill : m_spills)
            spill->flushIfFull();
    }
    void finish() override
    {
        for (qsizetype part = 1; part < m_layout.parts.size(); ++part) {
            heading(m_out.bytes(), part);
            m_spills.at(part - 1)->copyTo(m_out);
        }
        m_out.bytes() += "\\pard\\par\r\n}\r\n";
        m_out.flush();
    }
    QString failure() const override
    {
        for (const std::unique_ptr<RtfSpill> &spill : m_spills) {
            if (!spill->failure().isEmpty())
                return spill->failure();
        }
        return m_out.failure();
    }

private:
    // The title row bold, numbers aligned right.
    static void appendCell(QByteArray &out, const QVariant &cell, RowKind kind)
    {
        const bool right = kind != RowKind::Title && ExportCell::isNumber(cell);
        out += right ? "\\pard\\intbl\\qr " : "\\pard\\intbl\\ql ";
        if (kind == RowKind::Title)
            out += "{\\b ";
        appendRtfText(out, ExportCell::text(cell));
        if (kind == RowKind::Title)
            out += '}';
        out += "\\cell\r\n";
    }

    // The line above a part of a split list; every part after the first on a new page.
    void heading(QByteArray &out, qsizetype part) const
    {
        out += part == 0 ? "\\pard\\plain\\f0\\fs" : "\\pard\\plain\\pagebb\\f0\\fs";
        out += QByteArray::number(m_layout.fontSize) + "\\b ";
        appendRtfText(out, QStringLiteral("第 %1 部分，共 %2 部分").arg(part + 1).arg(m_layout.parts.size()));
        out += "\\b0\\par\r\n";
    }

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
    RtfLayout m_layout{QList<int>()};
    QList<QByteArray> m_definitions[3];
    std::vector<std::unique_ptr<RtfSpill>> m_spills;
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
