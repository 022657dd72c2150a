#include <QtTest>
#include "report/designs.h"
#include "report/renderer.h"
#include "report/templatefile.h"
#include "shared/fonts.h"

using namespace shop::report;

class TstReportEngine : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { shop::installShopFonts(); }
    void dump()
    {
        DataSet d(coverLabelDataSetName(), {"FactorNumber", "CustomerName", "TedadKol"});
        d.appendRow({"1234", QStringLiteral("محمد رضايي"), 5});
        const auto imgs = renderImages(coverLabelDesign(), &d, 300);
        QCOMPARE(imgs.size(), 1);
        imgs.first().save("/tmp/cover.png");
        for (int m = 0; m < 4; ++m) {
            Report r = *numberLabelDesign(m);
            r.setText("lblDescription", QStringLiteral("خشکشويي نمونه\r\n021-12345678"));
            r.setText("LblName", QStringLiteral("محمد رضايي"));
            r.setText("Label7", QStringLiteral(" 5 عدد "));
            DataSet n("", {"FactorNumber"});
            n.appendRow({"1234"});
            renderImages(r, &n, 300).first().save(QString("/tmp/num%1.png").arg(m));
        }
        auto res = print(coverLabelDesign(), &d, "labels-dev");
        qDebug() << res.ok << res.error << res.printerName;
    }
};

QTEST_MAIN(TstReportEngine)
#include "tst_reportengine.moc"
