#include "btnmetrostyle.h"
#include <QtTest>
class TestBtnMetroStyle : public QObject
{
    Q_OBJECT
private slots:
    void creates() { btnMetroStyle b; QCOMPARE(b.Caption(), QStringLiteral("caption")); }
};
QTEST_MAIN(TestBtnMetroStyle)
#include "tst_btnmetrostyle.moc"
