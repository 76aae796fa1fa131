/*
 * Checks Catalog's two lookups. One is the ordered service list, with classifyService sorting a
 * service file name into one of its entries. The other is the system event table read through
 * sysEventInfo. Each slot builds its own Catalog, so the entry that unknownSysEventInsertsDefault
 * adds cannot change the counts that other slots check. The cases fix several rules: matching
 * ignores letter case, the earlier entry wins when a name fits several, an id keeps only its low
 * 16 bits, and an unknown event type adds one default entry a single time.
 */
#include "catalog.h"

#include <QTest>

class TestCatalog : public QObject
{
    Q_OBJECT

private slots:
    void serviceCatalogOrder();
    void classifyService_data();
    void classifyService();
    void serviceIdIsTruncatedTo16Bits();
    void sysEventCatalog();
    void unknownSysEventInsertsDefault();
};

void TestCatalog::serviceCatalogOrder()
{
    Catalog catalog;
    QList<qint32> keys;
    for (const ServiceInfo &info : catalog.services()) {
        keys.append(info.key);
        QVERIFY2(!info.icon.isNull(), qPrintable(info.iconPath));
    }
    // The keys come in list order. Key 8 is absent, and 255 comes last.
    QCOMPARE(keys, (QList<qint32>{0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 255}));
    // The final entry, 255, has an empty name. It is the entry that unmatched names such as
    // L1_SID_WAIT_TASK fall to.
    QVERIFY(catalog.services().last().name.isEmpty());
}

void TestCatalog::classifyService_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<qint32>("catalogKey");
    QTest::addColumn<bool>("targetsTask");
    QTest::addColumn<QString>("iconPath");

    const QString prefix = QStringLiteral(":/services/resources/");
    // A name in lower case still reaches key 0, which shows that matching ignores letter case.
    QTest::newRow("lower case START_TASK") << "l1_sid_start_task" << 0 << true << prefix + "SRV_START_TASK.png";
    QTest::newRow("STOP_TASK not captured by START_TASK") << "L1_SID_STOP_TASK" << 3 << true << prefix + "SRV_STOP_TASK.png";
    QTest::newRow("WAIT_TASK falls to catch-all") << "L1_SID_WAIT_TASK" << 255 << true << prefix + "SRV_OTHER.png";
    QTest::newRow("IOCTL_HUB falls to catch-all") << "L1_SID_IOCTL_HUB" << 255 << true << prefix + "SRV_OTHER.png";
    QTest::newRow("send to hub") << "L1_SID_SEND_TO_HUB" << 7 << false << prefix + "SRV_SEND_TO_HUB.png";
    QTest::newRow("receive from hub") << "L1_SID_RECEIVE_FROM_HUB" << 9 << false << prefix + "SRV_RECEIVE_FROM_HUB.png";
    QTest::newRow("return") << "L1_SID_RETURN" << 10 << true << prefix + "SRV_RETURN.png";
    // This name contains both START_TASK and STOP_TASK. Key 0 shows that the entry earlier in the
    // list is chosen.
    QTest::newRow("earlier entry wins") << "STOP_TASK_START_TASK" << 0 << true << prefix + "SRV_START_TASK.png";
}

void TestCatalog::classifyService()
{
    QFETCH(QString, fileName);
    QFETCH(qint32, catalogKey);
    QFETCH(bool, targetsTask);
    QFETCH(QString, iconPath);

    Catalog catalog;
    // The id 4 passed in comes back unchanged as a qint16, and the file name is kept as the
    // service name.
    const NodeService service = catalog.classifyService(4, fileName);
    QCOMPARE(service.id, qint16(4));
    QCOMPARE(service.name, fileName);
    QCOMPARE(service.catalogKey, catalogKey);
    QCOMPARE(service.targetsTask, targetsTask);
    QCOMPARE(service.iconPath, iconPath);
    QVERIFY(!service.icon.isNull());
}

void TestCatalog::serviceIdIsTruncatedTo16Bits()
{
    Catalog catalog;
    // 65537 is 0x10001, and its low 16 bits give 1. 0xFFFF read as a signed qint16 gives -1.
    QCOMPARE(catalog.classifyService(65537, QStringLiteral("L1_SID_RETURN")).id, qint16(1));
    QCOMPARE(catalog.classifyService(0xFFFF, QStringLiteral("L1_SID_RETURN")).id, qint16(-1));
}

void TestCatalog::sysEventCatalog()
{
    Catalog catalog;
    // There are fifteen known types, the same fifteen that the loop below checks for icons.
    QCOMPARE(catalog.sysEventCount(), 15);
    const SysEventInfo &info = catalog.sysEventInfo(-6);
    QVERIFY(info.known);
    QCOMPARE(info.name, QStringLiteral("SYNC_PACKET_RECEIVING_NOTIFICATION"));
    QCOMPARE(info.iconPath, QStringLiteral(":/sysevents/resources/sync_receive_packet_notify.png"));
    const SysEventInfo &loss = catalog.sysEventInfo(7);
    QVERIFY(loss.known);
    QCOMPARE(loss.name, QStringLiteral("L1_TRACE_EVENTS_LOST"));
    QCOMPARE(loss.iconPath, QStringLiteral(":/sysevents/resources/sys_trace_events_lost.png"));
    for (qint32 type : {0, 1, -1, 2, -2, 3, 4, -4, 5, -5, 6, -6, 7, 16, 255})
        QVERIFY2(!catalog.sysEventInfo(type).icon.isNull(), qPrintable(catalog.sysEventInfo(type).iconPath));
}

void TestCatalog::unknownSysEventInsertsDefault()
{
    Catalog catalog;
    // Looking up the unknown type 8 adds a default entry, which raises the count from 15 to 16.
    // Repeating the lookup finds that entry and adds nothing more.
    const SysEventInfo &info = catalog.sysEventInfo(8);
    QVERIFY(!info.known);
    QVERIFY(info.name.isEmpty());
    QVERIFY(info.icon.isNull());
    QCOMPARE(catalog.sysEventCount(), 16);
    catalog.sysEventInfo(8);
    QCOMPARE(catalog.sysEventCount(), 16);
}

QTEST_MAIN(TestCatalog)
#include "tst_catalog.moc"
