// shopform: one window made from a Designer form that holds every shop
// control. The form is compiled by uic and also loaded at run time through
// the Designer plugin; both must give the same controls with the same
// properties. Run with --check to compare them and exit, with --shot FILE
// to save a picture of the compiled form.
#include "formcheck.h"
#include "ui_shopform.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QTextStream>
#include <QUiLoader>
#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream out(stdout);

    QWidget compiled;
    Ui::ShopForm ui;
    // Builds the compiled form into compiled, which is what a plain run shows and what --shot
    // saves.
    ui.setupUi(&compiled);

    // Index 0 is the program itself, so --shot counts only after it and only when a file name
    // follows. With --shot but no --check, the picture is saved and the window then stays open.
    if (const qsizetype at = args.indexOf(QStringLiteral("--shot")); at > 0 && at + 1 < args.size()) {
        compiled.show();
        compiled.grab().save(args.at(at + 1));
    }
    if (!args.contains(QStringLiteral("--check"))) {
        compiled.show();
        return app.exec();
    }

    QUiLoader loader;
    // The plugin directory and form file come from build-time macros, and the loader needs the
    // plugin to create the shop controls by class name.
    loader.addPluginPath(QStringLiteral(SHOP_DESIGNER_PLUGIN_DIR));
    QFile file(QStringLiteral(SHOP_FORM_FILE));
    if (!file.open(QIODevice::ReadOnly)) {
        out << "cannot open " << file.fileName() << Qt::endl;
        return 1;
    }
    // The loaded form has no parent, so the unique_ptr owns and deletes it.
    std::unique_ptr<QWidget> loaded(loader.load(&file));
    if (!loaded) {
        out << "the loader failed: " << loader.errorString() << Qt::endl;
        return 1;
    }

    // describe prints pointSizeF, so a size set as a whole number with setPointSize(11) still
    // reads as 11.
    QFont yekan18(QStringLiteral("B Yekan"));
    yekan18.setPointSizeF(18);
    QFont yekan11(QStringLiteral("B Yekan"));
    yekan11.setPointSize(11);
    QFont titr12(QStringLiteral("Titr"));
    titr12.setPointSizeF(12);
    // Each entry names a control, a property and the value the form sets. Values compare as text,
    // so 16777215u matches a property that reads back as 16777215 whatever its integer type.
    const QList<Expected> expected {
        {QStringLiteral("btnExit"), "Caption", QStringLiteral("خروج")},
        {QStringLiteral("btnExit"), "Font", yekan18},
        {QStringLiteral("btnExit"), "ForeColor", 16777215u},
        {QStringLiteral("btnExit"), "BackColorUp", 6900994u},
        {QStringLiteral("btnExit"), "Alignment", 0},
        {QStringLiteral("btnExit"), "Icon", QPixmap(QStringLiteral("icon.png"))},
        {QStringLiteral("cmdPlain"), "Caption", QStringLiteral("چاپ شماره")},
        {QStringLiteral("cmdPlain"), "Font", QStringLiteral("B Yekan")},
        {QStringLiteral("cmdPlain"), "ForeColor", 255u},
        {QStringLiteral("cmdResize"), "Caption", QStringLiteral("کليه اقلام")},
        {QStringLiteral("cmdResize"), "Font", QStringLiteral("Titr")},
        {QStringLiteral("cmdResize"), "UpPicture", QImage(QStringLiteral("up.png"))},
        {QStringLiteral("cmdResize"), "DownPicture", QImage(QStringLiteral("down.png"))},
        {QStringLiteral("cmdCenter"), "Caption", QStringLiteral("برگشتي")},
        {QStringLiteral("cmdCenter"), "Font", QStringLiteral("B Yekan")},
        {QStringLiteral("cmdCenter"), "FontSize", QStringLiteral("14")},
        {QStringLiteral("cmdCenter"), "UpPicture", QImage(QStringLiteral("up.png"))},
        {QStringLiteral("cmdCenter"), "Enabled", -1},
        {QStringLiteral("cmdXp"), "Caption", QStringLiteral("خروج")},
        {QStringLiteral("cmdXp"), "Font", titr12},
        {QStringLiteral("cmdXp"), "XPBtnStyle", 1},
        {QStringLiteral("lstPrinters"), "Font", yekan11},
    };
    // The compiled form is the uic side of each reported line, and the loaded form is the loader
    // side.
    const QStringList problems = checkForms(compiled, *loaded, expected);
    for (const QString &p : problems)
        out << "FAIL " << p << Qt::endl;
    // Only the direct children of the compiled form are listed, whether or not they appear in
    // expected.
    for (QWidget *w : compiled.findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        out << "created " << w->objectName() << ' ' << w->metaObject()->className() << Qt::endl;
    out << (problems.isEmpty() ? "forms agree" : "forms differ") << Qt::endl;
    // The exit code is 0 only when every expectation held in both forms.
    return problems.isEmpty() ? 0 : 1;
}
