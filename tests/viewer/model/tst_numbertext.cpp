/*
 * Checks that NumberText's three 32-bit parsers read one shared table of inputs the same way,
 * whether they get a QByteArray or a null-terminated Terminated wrapper. Each row holds a text and
 * the expected signed, unsigned and word result, and conversions() runs every row through all six
 * calls. The rows show that decimal, 0x or 0X hex and leading-zero octal are read, that blanks
 * around the number are skipped, and that any rejected or out-of-range text gives 0.
 */
#include "numbertext.h"

#include <QTest>

#include <limits>

class TestNumberText : public QObject
{
    Q_OBJECT

private slots:
    void conversions_data();
    void conversions();
};

void TestNumberText::conversions_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<qint32>("asInt32");
    QTest::addColumn<quint32>("asUInt32");
    // toWord32 returns the unsigned 32-bit bit pattern read as signed. For example, 2147483648
    // gives intMin and 4294967295 gives -1.
    QTest::addColumn<qint32>("asWord32");

    // The literal -2147483648 is unary minus applied to 2147483648, which does not fit an int, so
    // it would have a wider type than this qint32 column.
    constexpr qint32 intMin = std::numeric_limits<qint32>::min();
    QTest::newRow("decimal") << QByteArray("16") << 16 << 16u << 16;
    QTest::newRow("hexadecimal") << QByteArray("0x10") << 16 << 16u << 16;
    QTest::newRow("upper-case prefix and digits") << QByteArray("0XFF") << 255 << 255u << 255;
    QTest::newRow("octal") << QByteArray("010") << 8 << 8u << 8;
    QTest::newRow("zero") << QByteArray("0") << 0 << 0u << 0;
    QTest::newRow("hex zero as written by the node") << QByteArray("0x0") << 0 << 0u << 0;
    // toUInt32 rejects a minus sign rather than wrapping it, while toWord32 keeps -5.
    QTest::newRow("negative") << QByteArray("-5") << -5 << 0u << -5;
    QTest::newRow("surrounding blanks") << QByteArray(" 12 ") << 12 << 12u << 12;
    QTest::newRow("largest signed") << QByteArray("2147483647") << 2147483647 << 2147483647u << 2147483647;
    QTest::newRow("smallest signed") << QByteArray("-2147483648") << intMin << 0u << intMin;
    QTest::newRow("just above signed range") << QByteArray("2147483648") << 0 << 2147483648u << intMin;
    QTest::newRow("hex above signed range") << QByteArray("0x80000000") << 0 << 0x80000000u << intMin;
    QTest::newRow("largest unsigned") << QByteArray("4294967295") << 0 << 4294967295u << -1;
    // 0x100000000 needs 33 bits, so all three parsers give 0 instead of keeping the low 32 bits.
    QTest::newRow("beyond 32 bits") << QByteArray("0x100000000") << 0 << 0u << 0;
    QTest::newRow("far beyond 32 bits") << QByteArray("99999999999999999999") << 0 << 0u << 0;
    // Negative text below the signed range is not wrapped into a word either.
    QTest::newRow("below signed range") << QByteArray("-2147483649") << 0 << 0u << 0;
    QTest::newRow("not a number") << QByteArray("abc") << 0 << 0u << 0;
    QTest::newRow("prefix without digits") << QByteArray("0x") << 0 << 0u << 0;
    // A leading zero selects octal, so "08" is rejected as a whole rather than read as decimal 8.
    QTest::newRow("digit outside octal") << QByteArray("08") << 0 << 0u << 0;
    QTest::newRow("trailing garbage") << QByteArray("12ab") << 0 << 0u << 0;
    QTest::newRow("empty") << QByteArray() << 0 << 0u << 0;
}

void TestNumberText::conversions()
{
    QFETCH(QByteArray, text);
    QFETCH(qint32, asInt32);
    QFETCH(quint32, asUInt32);
    QFETCH(qint32, asWord32);

    QCOMPARE(NumberText::toInt32(text), asInt32);
    QCOMPARE(NumberText::toUInt32(text), asUInt32);
    QCOMPARE(NumberText::toWord32(text), asWord32);

    // The loader reads attribute values as the parser hands them over,
    // null-terminated; they must read the same.
    const NumberText::Terminated terminated{text.constData()};
    // terminated holds only text.constData(), so text must stay alive and unchanged while these
    // calls run.
    QCOMPARE(NumberText::toInt32(terminated), asInt32);
    QCOMPARE(NumberText::toUInt32(terminated), asUInt32);
    QCOMPARE(NumberText::toWord32(terminated), asWord32);
}

QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
