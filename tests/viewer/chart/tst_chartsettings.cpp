/*
 * Tests how ChartSettings reads its values from a QSettings store under the "settings/" group. It
 * covers the defaults when keys are missing, how each kind of stored value is converted, and that
 * naming a key rereads only that key. Each test writes its own INI file in the directory owned by
 * the test object, so no store starts with another test's values. read returns true both for the
 * empty key, which reads every key these tests cover, and for a key it knows.
 */
#include "chartsettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class TestChartSettings : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void storedValues_data();
    void storedValues();
    void onlyTheAnnouncedKey();

private:
    // One temporary directory serves the whole test object. Its files are named per test or per
    // data row, and QTemporaryDir deletes them when the object is destroyed.
    QTemporaryDir m_dir;
};

void TestChartSettings::defaults()
{
    // The file does not exist yet, so the store is empty and every value checked below must come
    // from read's own defaults.
    const QSettings empty(m_dir.filePath(QStringLiteral("empty.ini")), QSettings::IniFormat);
    ChartSettings settings;
    // A freshly constructed ChartSettings has gradientBars true, but reading an empty store sets
    // it false (checked below). The constructor and read therefore do not share one default.
    QVERIFY(settings.gradientBars);
    QVERIFY(settings.read(empty, QString()));
    QCOMPARE(settings.arrowWidth, 1);
    QCOMPARE(settings.transmitArrowStyle, Qt::SolidLine);
    QCOMPARE(settings.receiveArrowStyle, Qt::SolidLine);
    QCOMPARE(settings.transmitArrowColor, QColor(0x00, 0x80, 0x00));
    QCOMPARE(settings.receiveArrowColor, QColor(0x00, 0x00, 0x80));
    QCOMPARE(settings.syncMarkerColor, QColor(0xff, 0x00, 0x80));
    QCOMPARE(settings.userMarkerColor, QColor(0xff, 0x80, 0x00));
    QCOMPARE(settings.swimlineSchema, 0u);
    QVERIFY(!settings.gradientBars);
    QVERIFY(settings.showSyncMarkerIcons);
}

void TestChartSettings::storedValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("width") << "packet_arrow_width" << QVariant(3) << QVariant(3);
    QTest::newRow("dotted") << "packet_transmit_arrow_style" << QVariant("dotted") << QVariant(int(Qt::DotLine));
    QTest::newRow("dashed") << "packet_receive_arrow_style" << QVariant("dashed") << QVariant(int(Qt::DashLine));
    QTest::newRow("dash-dotted") << "packet_transmit_arrow_style" << QVariant("dashdotted")
                                 << QVariant(int(Qt::DashDotLine));
    QTest::newRow("solid") << "packet_transmit_arrow_style" << QVariant("solid") << QVariant(int(Qt::SolidLine));
    // A style name that read does not know falls back to a solid line instead of failing the read.
    QTest::newRow("unknown style") << "packet_receive_arrow_style" << QVariant("wavy") << QVariant(int(Qt::SolidLine));
    // Only the low 24 bits become the colour: 0x7f123456 gives red 0x12, green 0x34, blue 0x56,
    // and the top byte is dropped.
    QTest::newRow("colour, alpha ignored") << "syncmarker_color" << QVariant(0x7f123456u)
                                           << QVariant(QColor(0x12, 0x34, 0x56));
    QTest::newRow("striped") << "node_swimlines_schema" << QVariant(2) << QVariant(2u);
    QTest::newRow("gradient") << "event_bar_filling" << QVariant(1) << QVariant(true);
    // The string "hide" reads as false for the icon flag.
    QTest::newRow("icons hidden") << "show_syncmarker_icons" << QVariant("hide") << QVariant(false);
}

void TestChartSettings::storedValues()
{
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);

    // The file is named after the data tag, so each row starts from an empty store that holds only
    // its own key.
    QSettings store(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".ini")),
                    QSettings::IniFormat);
    store.setValue(QStringLiteral("settings/") + key, value);
    ChartSettings settings;
    QVERIFY(settings.read(store, QString()));

    // Picks the field that matches the row's key and wraps it in a QVariant, so one QCOMPARE
    // serves ints, colours, unsigned values and bools. Pen styles are cast to int to match the
    // expected values, and the final fallback covers show_syncmarker_icons.
    const QVariant actual = [&]() -> QVariant {
        if (key == QLatin1String("packet_arrow_width"))
            return settings.arrowWidth;
        if (key == QLatin1String("packet_transmit_arrow_style"))
            return int(settings.transmitArrowStyle);
        if (key == QLatin1String("packet_receive_arrow_style"))
            return int(settings.receiveArrowStyle);
        if (key == QLatin1String("syncmarker_color"))
            return settings.syncMarkerColor;
        if (key == QLatin1String("node_swimlines_schema"))
            return settings.swimlineSchema;
        if (key == QLatin1String("event_bar_filling"))
            return settings.gradientBars;
        return settings.showSyncMarkerIcons;
    }();
    QCOMPARE(actual, expected);
}

void TestChartSettings::onlyTheAnnouncedKey()
{
    QSettings store(m_dir.filePath(QStringLiteral("announced.ini")), QSettings::IniFormat);
    ChartSettings settings;
    QVERIFY(settings.read(store, QString()));
    // These values are written after the full read. The settings object keeps what it read until
    // it is asked to read again.
    store.setValue(QStringLiteral("settings/usermarker_color"), 0x112233);
    store.setValue(QStringLiteral("settings/syncmarker_color"), 0x445566);

    // Reading with a key updates only that key: the sync marker colour keeps its default although
    // the store now holds another value for it.
    QVERIFY(settings.read(store, QStringLiteral("usermarker_color")));
    QCOMPARE(settings.userMarkerColor, QColor(0x11, 0x22, 0x33));
    QCOMPARE(settings.syncMarkerColor, QColor(0xff, 0x00, 0x80));

    // A key that read does not handle returns false and leaves every field as it was.
    QVERIFY(!settings.read(store, QStringLiteral("recent_nodes_max_count")));
    QCOMPARE(settings.syncMarkerColor, QColor(0xff, 0x00, 0x80));
}

QTEST_MAIN(TestChartSettings)
#include "tst_chartsettings.moc"
