#pragma once
// Bounds-checked reading of BIFF8, the record format inside an Excel 97-2003 workbook
// stream: records one after the other, and record data that runs on into CONTINUE
// records, with Excel's rule for strings split across them.

#include <QByteArrayView>
#include <QList>
#include <QString>

namespace Biff {

// Record types of BIFF8, as read and as written.
enum RecordType : quint16 {
    Formula = 0x0006,
    Eof = 0x000A,
    DateMode = 0x0022,
    FilePass = 0x002F,
    Font = 0x0031,
    Continue = 0x003C,
    Window1 = 0x003D,
    Codepage = 0x0042,
    ColInfo = 0x007D,
    WsBool = 0x0081,
    BoundSheet = 0x0085,
    MulRk = 0x00BD,
    RString = 0x00D6,
    Xf = 0x00E0,
    Sst = 0x00FC,
    LabelSst = 0x00FD,
    ExtSst = 0x00FF,
    Dimensions = 0x0200,
    Number = 0x0203,
    Label = 0x0204,
    BoolErr = 0x0205,
    String = 0x0207,
    Array = 0x0221,
    Table = 0x0236,
    Window2 = 0x023E,
    Rk = 0x027E,
    Style = 0x0293,
    Format = 0x041E,
    SharedFormula = 0x04BC,
    Bof = 0x0809,
};

struct Record {
    quint16 type = 0;
    QByteArrayView data;
};

// Walks the records of a stream from a byte offset.
class RecordCursor {
public:
    RecordCursor(QByteArrayView stream, qsizetype offset);
    // The next record; false at the end of the stream or at a record cut short.
    bool next(Record *record);
    // The data of `first` and of the CONTINUE records right after it, which are consumed.
    QList<QByteArrayView> withContinues(const Record &first);
    // Where the next record starts.
    qsizetype offset() const { return m_offset; }

private:
    bool read(qsizetype offset, Record *record) const;

    QByteArrayView m_stream;
    qsizetype m_offset;
};

// Reads record data, possibly spread over several CONTINUE records, as one run of bytes.
// Every read fails (returns false) rather than run past the end.
class DataReader {
public:
    explicit DataReader(QList<QByteArrayView> segments);
    explicit DataReader(QByteArrayView data) : DataReader(QList<QByteArrayView>{data}) {}

    bool u8(quint8 *value);
    bool u16(quint16 *value);
    bool u32(quint32 *value);
    bool f64(double *value);
    bool skip(quint64 count);
    bool atEnd();

    // An XLUnicodeString: a 16-bit character count (8-bit when `shortCount`), an option
    // byte, the characters.
    bool unicodeString(QString *text, bool shortCount = false);
    // An XLUnicodeRichExtendedString of the shared string table: formatting runs and
    // phonetic data after the characters are skipped.
    bool richString(QString *text);

private:
    bool characters(quint32 count, bool wide, QString *text);
    bool nextSegment();

    QList<QByteArrayView> m_segments;
    qsizetype m_segment = 0;
    qsizetype m_offset = 0;
};

} // namespace Biff
