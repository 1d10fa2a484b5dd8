#include "xlsreader.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

#include <freexl.h>

#include <cmath>
#include <limits>

namespace {

// Doubles hold every whole number up to 2^53 exactly; those are written out in full, so
// that a 15-digit serial code stays a row of digits.
constexpr double exactWholeLimit = 9007199254740992.0;

QString numberText(double value)
{
    if (value == 0.0)
        return QStringLiteral("0");
    if (std::trunc(value) == value && std::fabs(value) < exactWholeLimit)
        return QString::number(value, 'f', 0);
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

QVariant dateOrText(const QString &text)
{
    const QDate date = QDate::fromString(text, Qt::ISODate);
    return date.isValid() ? QVariant(date) : QVariant(text);
}

QVariant dateTimeOrText(const QString &text)
{
    const QDateTime dateTime = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return dateTime.isValid() ? QVariant(dateTime) : QVariant(text);
}

QVariant timeOrText(const QString &text)
{
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm:ss"));
    return time.isValid() ? QVariant(time) : QVariant(text);
}

QVariant cellValue(const FreeXL_CellValue &value)
{
    switch (value.type) {
    case FREEXL_CELL_INT:
        return QString::number(value.value.int_value);
    case FREEXL_CELL_DOUBLE:
        return numberText(value.value.double_value);
    case FREEXL_CELL_TEXT:
    case FREEXL_CELL_SST_TEXT:
        return QString::fromUtf8(value.value.text_value);
    case FREEXL_CELL_DATE:
        return dateOrText(QString::fromUtf8(value.value.text_value));
    case FREEXL_CELL_DATETIME:
        return dateTimeOrText(QString::fromUtf8(value.value.text_value));
    case FREEXL_CELL_TIME:
        return timeOrText(QString::fromUtf8(value.value.text_value));
    default:
        return {};
    }
}

QString notWorkbook(const QString &path)
{
    return QStringLiteral("文件“%1”不是Excel 97-2003工作簿（.xls），无法读取。")
        .arg(QDir::toNativeSeparators(path));
}

} // namespace

XlsReader::~XlsReader() { close(); }

void XlsReader::close()
{
    if (m_handle)
        freexl_close(m_handle);
    m_handle = nullptr;
    m_headings.clear();
    m_rowCount = 0;
}

bool XlsReader::open(const QString &path, const QString &sheet, QString *error)
{
    close();
    if (!QFileInfo(path).isFile()) {
        *error = QStringLiteral("找不到文件“%1”。").arg(QDir::toNativeSeparators(path));
        return false;
    }
    // FreeXL asks to be closed even after a failed open, to free what it allocated.
    const int opened = freexl_open(QFile::encodeName(path).constData(), &m_handle);
    if (opened != FREEXL_OK) {
        close();
        *error = notWorkbook(path);
        return false;
    }
    unsigned int info = 0;
    if (freexl_get_info(m_handle, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK
        && info == FREEXL_BIFF_OBFUSCATED) {
        close();
        *error = QStringLiteral("工作簿“%1”设有密码，无法读取。").arg(QDir::toNativeSeparators(path));
        return false;
    }
    if (freexl_get_info(m_handle, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK) {
        close();
        *error = notWorkbook(path);
        return false;
    }
    int found = -1;
    for (unsigned int index = 0; index < info && index <= 0xFFFF && found < 0; ++index) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(m_handle, static_cast<unsigned short>(index), &name) == FREEXL_OK
            && name && QString::fromUtf8(name).compare(sheet, Qt::CaseInsensitive) == 0)
            found = int(index);
    }
    if (found < 0) {
        close();
        *error = QStringLiteral("工作簿中没有名为“%1”的工作表。").arg(sheet);
        return false;
    }
    unsigned int rows = 0;
    unsigned short columns = 0;
    if (freexl_select_active_worksheet(m_handle, static_cast<unsigned short>(found)) != FREEXL_OK
        || freexl_worksheet_dimensions(m_handle, &rows, &columns) != FREEXL_OK) {
        close();
        *error = notWorkbook(path);
        return false;
    }
    for (unsigned short column = 0; column < columns; ++column)
        m_headings << cell(0, column).toString();
    if (rows == 0 || m_headings.join(QString()).trimmed().isEmpty()) {
        close();
        *error = QStringLiteral("工作表“%1”没有标题行（第一行应为列名）。").arg(sheet);
        return false;
    }
    m_rowCount = int(qMin(rows - 1, unsigned(std::numeric_limits<int>::max())));
    return true;
}

QVariantList XlsReader::row(int index) const
{
    QVariantList values;
    values.reserve(m_headings.size());
    for (int column = 0; column < m_headings.size(); ++column)
        values << cell(unsigned(index) + 1, static_cast<unsigned short>(column));
    return values;
}

QVariant XlsReader::cell(unsigned row, unsigned short column) const
{
    FreeXL_CellValue value;
    if (freexl_get_cell_value(m_handle, row, column, &value) != FREEXL_OK)
        return {};
    return cellValue(value);
}
