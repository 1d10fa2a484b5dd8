// Telling dates and times from numbers by their number format codes, and the codes and
// serial day numbers the writer gives dates.

#include "formats/xlsnumberformat.h"

#include <QDate>
#include <QTest>

using XlsNumberFormat::Kind;

// Qt Test fixture: each `_data` slot fills named columns row by row, and its test slot runs once
// for each row, fetching the columns with QFETCH.
class TestXlsNumberFormat : public QObject {
    Q_OBJECT

private slots:
    void judgesFormatCodes_data();
    void judgesFormatCodes();
    void judgesBuiltInFormats_data();
    void judgesBuiltInFormats();
    void dateCodeShowsAsThePattern_data();
    void dateCodeShowsAsThePattern();
    void serialDayNumbers_data();
    void serialDayNumbers();
};

// dateCode turns a date pattern (Qt's letters, with single-quoted literals) into a number format
// code, and every row's code must also judge back as Date, so writing and reading agree.
void TestXlsNumberFormat::dateCodeShowsAsThePattern_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("code");

    // Each separator between fields comes out in double quotes, and the pattern's month letter M
    // becomes m; so "yyyy/M/d" gives yyyy"/"m"/"d.
    QTest::newRow("Chinese short date") << "yyyy/M/d" << "yyyy\"/\"m\"/\"d";
    QTest::newRow("day first, zero padded") << "dd.MM.yyyy" << "dd\".\"mm\".\"yyyy";
    QTest::newRow("two-digit year, month name") << "d MMM yy" << "d\" \"mmm\" \"yy";
    // A single-quoted run keeps its characters but moves into double quotes.
    QTest::newRow("quoted words") << "yyyy'年'M'月'd'日'" << "yyyy\"年\"m\"月\"d\"日\"";
    // Two single quotes stand for one quote character in the pattern, and that character becomes a
    // double-quoted literal.
    QTest::newRow("a single quote") << "d''M" << "d\"'\"m";
    // A double quote cannot sit inside double quotes, so it is escaped with a backslash instead.
    QTest::newRow("a double quote") << "d\"M" << "d\\\"m";
}

void TestXlsNumberFormat::dateCodeShowsAsThePattern()
{
    QFETCH(QString, pattern);
    QFETCH(QString, code);
    QCOMPARE(XlsNumberFormat::dateCode(pattern), code);
    QCOMPARE(XlsNumberFormat::ofCode(code), Kind::Date);
}

void TestXlsNumberFormat::serialDayNumbers_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<double>("serial");

    // Serial 60 is taken by 29 Feb 1900, the leap day that never was, so 1 Mar 1900 is 61.
    // Anything before it, and an invalid date, gives -1.
    QTest::newRow("first day after Excel's false leap day") << QDate(1900, 3, 1) << 61.0;
    QTest::newRow("a return date") << QDate(2024, 3, 5) << 45356.0;
    QTest::newRow("last day") << QDate(9999, 12, 31) << 2958465.0;
    QTest::newRow("before March 1900") << QDate(1900, 2, 28) << -1.0;
    QTest::newRow("invalid") << QDate() << -1.0;
}

void TestXlsNumberFormat::serialDayNumbers()
{
    QFETCH(QDate, date);
    QFETCH(double, serial);
    QCOMPARE(XlsNumberFormat::serial(date), serial);
    // Only real serials are read back: value must turn the serial, with Kind::Date and the third
    // argument false, into the same QDate.
    if (serial >= 0)
        QCOMPARE(XlsNumberFormat::value(serial, Kind::Date, false), QVariant(date));
}

void TestXlsNumberFormat::judgesFormatCodes_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<Kind>("kind");

    QTest::newRow("General") << "General" << Kind::Number;
    QTest::newRow("decimals") << "0.00" << Kind::Number;
    QTest::newRow("scientific") << "0.00E+00" << Kind::Number;
    QTest::newRow("text") << "@" << Kind::Number;
    QTest::newRow("accounting with padding") << "#,##0.00_);[Red](#,##0.00)" << Kind::Number;
    // Letters inside double quotes, and letters after a backslash in the next row, are literals
    // and not date letters, so d and y here leave the code a Number.
    QTest::newRow("quoted letters") << "0\"天\"\"dd\"" << Kind::Number;
    QTest::newRow("escaped letters") << "0\\d\\y" << Kind::Number;
    QTest::newRow("currency locale") << "[$¥-804]#,##0.00" << Kind::Number;
    QTest::newRow("ISO date") << "yyyy\\-mm\\-dd" << Kind::Date;
    // A bracketed locale prefix before the date letters does not hide them.
    QTest::newRow("Chinese date") << "[$-804]yyyy\"年\"m\"月\"d\"日\"" << Kind::Date;
    QTest::newRow("month name") << "mmm" << Kind::Date;
    QTest::newRow("date and time") << "m/d/yy h:mm" << Kind::DateTime;
    QTest::newRow("time with AM/PM") << "h:mm AM/PM" << Kind::Time;
    // "mm" beside ":ss" is minutes, not months, so this code is Time and not Date.
    QTest::newRow("minutes and seconds") << "mm:ss" << Kind::Time;
    QTest::newRow("elapsed hours") << "[h]:mm:ss" << Kind::Time;
    // Bracketed [h] or [mm] count elapsed time and make a code Time even with nothing else.
    QTest::newRow("elapsed minutes alone") << "[mm]" << Kind::Time;
    // Only the first section is judged: the date letters here are in the second section, so the
    // code stays a Number.
    QTest::newRow("date only in the negative section") << "0;yyyy" << Kind::Number;
}

void TestXlsNumberFormat::judgesFormatCodes()
{
    QFETCH(QString, code);
    QFETCH(Kind, kind);
    QCOMPARE(XlsNumberFormat::ofCode(code), kind);
}

void TestXlsNumberFormat::judgesBuiltInFormats_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<Kind>("kind");

    QTest::newRow("general") << 0 << Kind::Number;
    QTest::newRow("percent") << 10 << Kind::Number;
    QTest::newRow("m/d/yy") << 14 << Kind::Date;
    QTest::newRow("h:mm") << 20 << Kind::Time;
    QTest::newRow("m/d/yy h:mm") << 22 << Kind::DateTime;
    QTest::newRow("Chinese year and month") << 27 << Kind::Date;
    QTest::newRow("Chinese hour and minute") << 32 << Kind::Time;
    QTest::newRow("Chinese month and day") << 58 << Kind::Date;
    // 164 is where workbook-defined codes begin; with no code given, the index alone is expected
    // to judge as Number.
    QTest::newRow("first custom index") << 164 << Kind::Number;
}

void TestXlsNumberFormat::judgesBuiltInFormats()
{
    QFETCH(int, index);
    QFETCH(Kind, kind);
    QCOMPARE(XlsNumberFormat::ofBuiltIn(quint16(index)), kind);
}

QTEST_GUILESS_MAIN(TestXlsNumberFormat)
#include "tst_xlsnumberformat.moc"
