// labelpreview OUTDIR [DPI]: draws the four number labels and the cover
// label of a sample order as PNG files, for a quick look at a design change
// (the reference pictures of docs/labels come from the label tests).
#include "labelprintaction.h"

#include "report/designs.h"
#include "report/renderer.h"
#include "shared/fonts.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char **argv)
{
    // Without a chosen platform the offscreen one is used, so the tool runs with no display; a
    // platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    static const char usage[] = "usage: labelpreview OUTDIR [DPI]\n"
                                "Renders every number label model and the cover label as PNG into OUTDIR.\n";
    // Help and version are recognised only as the sole argument.
    if (args.size() == 2 && (args.at(1) == QLatin1String("--help") || args.at(1) == QLatin1String("-h"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    if (args.size() == 2 && args.at(1) == QLatin1String("--version")) {
        std::printf("labelpreview %s\n", SHOP_VERSION);
        return 0;
    }
    // An option is never taken for the folder to write into.
    if (args.size() < 2 || args.size() > 3 || args.at(1).startsWith(u'-')) {
        // Usage errors exit with 2, while write problems below exit with 1.
        std::fputs(usage, stderr);
        return 2;
    }
    shop::installShopFonts();
    const QDir out(args.at(1));
    const double dpi = args.size() > 2 ? args.at(2).toDouble() : 300;
    // mkpath(".") creates OUTDIR along with any missing parents, and succeeds if it already
    // exists.
    if (!out.mkpath(QStringLiteral(".")) || dpi < 30) {
        std::fprintf(stderr, "labelpreview: cannot write into %s at %g dpi\n", qPrintable(args.at(1)), dpi);
        return 1;
    }

    const shop::labels::LabelOrder order{QStringLiteral("1234"), QStringLiteral("03"), 5, QStringLiteral("مريم احمدي")};
    const shop::labels::ShopText shop{QStringLiteral("خشکشويي نمونه"), QStringLiteral("021-22334455")};
    // Write failures are counted instead of stopping the run, so one unwritable file does not keep
    // the others from being drawn; any failure makes the exit code 1.
    int failures = 0;
    auto save = [&](const QImage &img, const QString &name) {
        if (!img.save(out.filePath(name))) {
            std::fprintf(stderr, "labelpreview: cannot write %s\n", qPrintable(out.filePath(name)));
            ++failures;
        }
    };

    shop::report::DataSet number(QString(), {QStringLiteral("FactorNumber")});
    number.appendRow({order.factorNumber});
    // Models 0 through 3 give number-label-0.png to number-label-3.png, each the first image
    // renderImages returns.
    for (int model = 0; model <= 3; ++model)
        save(shop::report::renderImages(*shop::labels::numberLabelReport(model, order, shop), &number, dpi).first(),
             QStringLiteral("number-label-%1.png").arg(model));

    shop::report::DataSet cover(shop::report::coverLabelDataSetName(),
                                {QStringLiteral("FactorID"), QStringLiteral("FactorNumber"), QStringLiteral("CustomerName"),
                                 QStringLiteral("TedadKol")});
    // The FactorID is the year "03" and the number "1234" joined as "03-1234", matching the sample
    // order above.
    cover.appendRow({QStringLiteral("03-1234"), order.factorNumber, order.customerName, order.garmentCount});
    save(shop::report::renderImages(shop::report::coverLabelDesign(), &cover, dpi).first(), QStringLiteral("cover-label.png"));
    // Same fields but no row: this draws the cover design as it looks when no data is found for
    // the order.
    const shop::report::DataSet none(shop::report::coverLabelDataSetName(), cover.fields());
    save(shop::report::renderImages(shop::report::coverLabelDesign(), &none, dpi).first(),
         QStringLiteral("cover-label-unknown-order.png"));
    return failures ? 1 : 0;
}
