/*
 * Keeps layout values in a per-user INI file. Each key starts with the operator number, followed
 * by columns/<list>/<field> for a column width or windows/<window> for a window's geometry. Every
 * read and write is skipped while no operator is set. forget removes the operator's whole group
 * and then signals.
 */
#include "layoutmemory.h"

#include <QSettings>

namespace {

QSettings userSettings()
{
    // Opened afresh on each call, always on the same per-user file.
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Brenvik"), QStringLiteral("layout"));
}

const QString Columns = QStringLiteral("columns");
const QString Windows = QStringLiteral("windows");

} // namespace

LayoutMemory &LayoutMemory::instance()
{
    // A function-local static, created on first use and shared by the whole program.
    static LayoutMemory memory;
    return memory;
}

void LayoutMemory::setOperator(const QString &number) { m_operator = number; }

// Operator numbers and object names are plain; the field names in a list's key are kept as
// QSettings escapes them.
QString LayoutMemory::key(const QString &part, const QString &name) const
{
    // For example, operator 0001, part columns and list xiangxijilu/DBGridEh1 give
    // 0001/columns/xiangxijilu/DBGridEh1.
    return m_operator + QLatin1Char('/') + part + QLatin1Char('/') + name;
}

QHash<QString, int> LayoutMemory::columnWidths(const QString &list) const
{
    QHash<QString, int> widths;
    if (m_operator.isEmpty())
        return widths;
    QSettings settings = userSettings();
    settings.beginGroup(key(Columns, list));
    for (const QString &field : settings.childKeys()) {
        const int width = settings.value(field).toInt();
        // Zero, negative and non-numeric values (toInt gives 0) are left out, so that column keeps
        // its default width.
        if (width > 0)
            widths.insert(field, width);
    }
    return widths;
}

void LayoutMemory::storeColumnWidth(const QString &list, const QString &field, int width)
{
    if (m_operator.isEmpty())
        return;
    userSettings().setValue(key(Columns, list) + QLatin1Char('/') + field, width);
}

std::optional<QRect> LayoutMemory::windowGeometry(const QString &window) const
{
    if (m_operator.isEmpty())
        return std::nullopt;
    const QRect geometry = userSettings().value(key(Windows, window)).toRect();
    // A missing key reads as an invalid QRect and is reported as no geometry.
    if (!geometry.isValid())
        return std::nullopt;
    return geometry;
}

void LayoutMemory::storeWindowGeometry(const QString &window, const QRect &geometry)
{
    if (m_operator.isEmpty())
        return;
    userSettings().setValue(key(Windows, window), geometry);
}

void LayoutMemory::forget()
{
    if (!m_operator.isEmpty())
        userSettings().remove(m_operator);
    // Emitted even with no operator set, so open windows still go back to their defaults.
    emit forgotten();
}
