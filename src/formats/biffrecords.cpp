/*
 * Splits a BIFF stream into records and reads their data as one run of bytes. RecordCursor reads
 * each record's 4-byte little-endian header (type, then data size) and gives the data as a slice
 * of the stream. withContinues gathers the CONTINUE records that follow a record into a list of
 * segments. DataReader walks that list in order and moves to the next segment once the current one
 * is used up. Characters are the exception: a string that runs on into a new segment finds a fresh
 * option byte there.
 */
#include "biffrecords.h"

#include <QtEndian>

#include <cstring>

namespace Biff {

RecordCursor::RecordCursor(QByteArrayView stream, qsizetype offset)
    : m_stream(stream), m_offset(offset)
{
}

bool RecordCursor::read(qsizetype offset, Record *record) const
{
    // Subtracting from the size, rather than adding 4 to the offset, cannot overflow for any
    // offset.
    if (offset < 0 || m_stream.size() - offset < 4)
        return false;
    const uchar *header = reinterpret_cast<const uchar *>(m_stream.data() + offset);
    const qsizetype size = qFromLittleEndian<quint16>(header + 2);
    // A record whose stated size runs past the stream fails: a 10-byte stream at offset 0 with
    // size 8 leaves 6 bytes, fewer than 8.
    if (m_stream.size() - offset - 4 < size)
        return false;
    record->type = qFromLittleEndian<quint16>(header);
    record->data = m_stream.sliced(offset + 4, size);
    return true;
}

bool RecordCursor::next(Record *record)
{
    if (!read(m_offset, record))
        return false;
    // The cursor moves only on success, so a failed call leaves it at the record that was cut
    // short.
    m_offset += 4 + record->data.size();
    return true;
}

QList<QByteArrayView> RecordCursor::withContinues(const Record &first)
{
    QList<QByteArrayView> segments{first.data};
    Record record;
    // The first record that is not CONTINUE is read but not consumed, because the offset moves
    // only for CONTINUE records.
    while (read(m_offset, &record) && record.type == Continue) {
        segments << record.data;
        m_offset += 4 + record.data.size();
    }
    return segments;
}

DataReader::DataReader(QList<QByteArrayView> segments) : m_segments(std::move(segments))
{
    // With one empty segment in place, m_segments.at(m_segment) is always valid.
    if (m_segments.isEmpty())
        m_segments << QByteArrayView();
}

bool DataReader::nextSegment()
{
    if (m_segment + 1 >= m_segments.size())
        return false;
    ++m_segment;
    m_offset = 0;
    return true;
}

bool DataReader::atEnd()
{
    // Empty segments are passed over, so one value's bytes may come from two segments.
    while (m_offset >= m_segments.at(m_segment).size()) {
        if (!nextSegment())
            return true;
    }
    return false;
}

bool DataReader::u8(quint8 *value)
{
    if (atEnd())
        return false;
    *value = quint8(m_segments.at(m_segment).at(m_offset++));
    return true;
}

bool DataReader::u16(quint16 *value)
{
    quint8 low = 0;
    quint8 high = 0;
    if (!u8(&low) || !u8(&high))
        return false;
    *value = quint16(low | (high << 8));
    return true;
}

bool DataReader::u32(quint32 *value)
{
    quint16 low = 0;
    quint16 high = 0;
    if (!u16(&low) || !u16(&high))
        return false;
    *value = quint32(low) | (quint32(high) << 16);
    return true;
}

bool DataReader::f64(double *value)
{
    quint32 low = 0;
    quint32 high = 0;
    if (!u32(&low) || !u32(&high))
        return false;
    const quint64 bits = quint64(low) | (quint64(high) << 32);
    // The 64 bits are copied as an IEEE double.
    std::memcpy(value, &bits, sizeof bits);
    return true;
}

bool DataReader::skip(quint64 count)
{
    while (count > 0) {
        if (atEnd())
            return false;
        const quint64 available = quint64(m_segments.at(m_segment).size() - m_offset);
        const quint64 step = qMin(count, available);
        m_offset += qsizetype(step);
        count -= step;
    }
    return true;
}

// Characters that reach past the end of a record go on in the next CONTINUE record,
// which starts with a fresh option byte: its bit 0 tells whether they are 16-bit.
bool DataReader::characters(quint32 count, bool wide, QString *text)
{
    text->clear();
    while (count > 0) {
        // Only a segment entered in the middle of the characters starts with an option byte, and
        // it may switch the width.
        if (m_offset >= m_segments.at(m_segment).size()) {
            quint8 options = 0;
            if (!nextSegment() || !u8(&options))
                return false;
            wide = options & 0x01;
        }
        const QByteArrayView segment = m_segments.at(m_segment);
        const qsizetype width = wide ? 2 : 1;
        // Only whole characters are taken. A wide string with 1 byte left in its segment gives 0,
        // and the read fails.
        const quint32 here = quint32(qMin<qsizetype>(count, (segment.size() - m_offset) / width));
        if (here == 0)
            return false;
        const uchar *bytes = reinterpret_cast<const uchar *>(segment.data() + m_offset);
        if (wide) {
            for (quint32 i = 0; i < here; ++i)
                text->append(QChar(qFromLittleEndian<quint16>(bytes + 2 * i)));
        } else {
            text->append(QString::fromLatin1(reinterpret_cast<const char *>(bytes), here));
        }
        m_offset += qsizetype(here) * width;
        count -= here;
    }
    return true;
}

bool DataReader::unicodeString(QString *text, bool shortCount)
{
    quint16 count = 0;
    quint8 shortValue = 0;
    quint8 options = 0;
    // Only one of the two counts is read.
    const bool counted = shortCount ? u8(&shortValue) : u16(&count);
    if (shortCount)
        count = shortValue;
    return counted && u8(&options) && characters(count, options & 0x01, text);
}

bool DataReader::richString(QString *text)
{
    quint16 count = 0;
    quint8 options = 0;
    if (!u16(&count) || !u8(&options))
        return false;
    quint16 runs = 0;
    quint32 phonetic = 0;
    if ((options & 0x08) && !u16(&runs))
        return false;
    if ((options & 0x04) && !u32(&phonetic))
        return false;
    // Each formatting run takes 4 bytes, so 3 runs and 10 phonetic bytes skip 22 bytes after the
    // characters.
    return characters(count, options & 0x01, text) && skip(quint64(runs) * 4 + phonetic);
}

} // namespace Biff
