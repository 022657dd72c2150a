// The host's parts in process: the catalog over the build's control
// libraries, the form file and its refusals, settings kept through
// properties, value conversions and by-reference event arguments.
#include "controlcatalog.h"
#include "eventhub.h"
#include "hostform.h"
#include "propertygrid.h"
#include "scripthost.h"
#include "hostwindow.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include "valuetext.h"

#include "shared/propertybag.h"

#include <QFont>
#include <QImage>
#include <QMetaEnum>
#include <QtTest>

using namespace controlhost;

// A control of the host's own making, without saved-settings text of its
// own, so that its properties are what the form keeps.
class PlainControl : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(qint16 Count MEMBER Count)
    Q_PROPERTY(quint32 BackColor MEMBER BackColor)
    Q_PROPERTY(bool Flag MEMBER Flag)
    Q_PROPERTY(QString Text MEMBER Text)
    Q_PROPERTY(QFont Face MEMBER Face)
    Q_PROPERTY(QImage Picture MEMBER Picture)
    Q_PROPERTY(Look Style MEMBER Style)
    Q_PROPERTY(qint16 State READ state)
public:
    // Registered with Q_ENUM, so Style can be written to and read from a bag by its enum metadata.
    // The round-trip test sets Raised and expects Raised back.
    enum Look { Plain = 0, Raised = 1 };
    Q_ENUM(Look)
    qint16 Count = 0;
    quint32 BackColor = 0x80000005;
    bool Flag = false;
    QString Text;
    QFont Face;
    QImage Picture;
    Look Style = Plain;
    // State has a READ accessor only. The bag writer must leave it out, and writing it from a bag
    // must be refused as read-only.
    qint16 state() const { return 3; }

    // Poke is emitted with pointers to poke's own parameters. A handler that writes through them
    // changes v and x before they are copied into seen and seenX.
    void poke(qint16 v, float x)
    {
        emit Poke(&v, &x);
        seen = v;
        seenX = x;
    }
    qint16 seen = 0;
    float seenX = 0;
signals:
    // Pointer parameters are by-reference arguments. The event line shows "-> Value=..." once a
    // handler has given the first one a value.
    void Poke(qint16 *Value, float *X);
    // A signal with a by-value argument, whose event line has no "->" part.
    void Plain2(qint16 Value);
};

class TestControlHost : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void createByName_data();
    void createByName();
    void formRoundTrip();
    void formRefusals_data();
    void formRefusals();
    void propertiesKeptWithoutOwnSettings();
    void propertyRefusals_data();
    void propertyRefusals();
    void valueFromText_data();
    void valueFromText();
    void byReferenceArguments();
    void propertyGridWrites();
    void handlerFailureOutsideAScript();
    void windowInvokesMethods();

private:
    // One catalog serves every test function and is filled once in initTestCase.
    ControlCatalog m_catalog;
};

void TestControlHost::initTestCase()
{
    // Control libraries are looked for in the bin folder under SHOP_BINARY_DIR. At least five must
    // load and none may report a problem, so later tests do not fail for an unrelated reason.
    const QString bin = qEnvironmentVariable("SHOP_BINARY_DIR") + QStringLiteral("/bin");
    QVERIFY(m_catalog.addFolder(bin) >= 5);
    QVERIFY2(m_catalog.problems().isEmpty(), qPrintable(m_catalog.problems().join(QLatin1Char('\n'))));
}

void TestControlHost::createByName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("className");
    // Each row gives a name to create and the class expected. ProgIDs match in any case, class ids
    // match with or without braces, and an empty class name means the name must be refused.
    QTest::newRow("ProgID") << "TyMetroButtons.btnMetroStyle" << "btnMetroStyle";
    QTest::newRow("ProgID in other case") << "tymetrobuttons.BTNMETROSTYLE" << "btnMetroStyle";
    QTest::newRow("class id") << "{9E4B748A-81FD-48B4-AEC1-F0D5B84EADBB}" << "TyCapButton::capButton";
    QTest::newRow("class id without braces, lower case") << "c1056927-a5c2-487d-a6fe-e0c7c69d3b9a" << "TyCapButtonResize::capButtonResize";
    // Two libraries hold a class of the same name. The library part of the ProgID picks one, and
    // the namespace-qualified class name shows which.
    QTest::newRow("same class name, other library") << "TyCapButtonResizeCenter.capButtonResize" << "TyCapButtonResizeCenter::capButtonResize";
    QTest::newRow("XP-style") << "xpskinbtn.XPStyleButton" << "XPStyleButton";
    QTest::newRow("unknown") << "TyMetroButtons.btnMetro" << "";
}

void TestControlHost::createByName()
{
    QFETCH(QString, name);
    QFETCH(QString, className);
    HostForm form(m_catalog);
    QString error;
    // Passing an empty name lets the form choose one: the class name without its namespace plus 1,
    // e.g. capButtonResize1.
    QWidget *w = form.createControl(name, {}, &error);
    if (className.isEmpty()) {
        QVERIFY(!w);
        // A refused create must give this exact message and leave no control on the form.
        QCOMPARE(error, QStringLiteral("no loaded control library serves \"%1\"").arg(name));
        QVERIFY(form.controlNames().isEmpty());
        return;
    }
    QVERIFY2(w, qPrintable(error));
    QCOMPARE(QString::fromLatin1(w->metaObject()->className()), className);
    QCOMPARE(form.controlNames(), QStringList { className.section(QStringLiteral("::"), -1) + QLatin1Char('1') });
    // progIdOf must give the catalog entry's ProgID, so a name asked for in another case still
    // maps to the catalog's spelling.
    QCOMPARE(form.progIdOf(w), m_catalog.find(name)->progId);
}

// Saves three controls as form text and reads the text into a second form. Writing that form must
// give the same text again, so nothing set is lost or reordered by a read.
void TestControlHost::formRoundTrip()
{
    HostForm form(m_catalog);
    QWidget *metro = form.createControl(QStringLiteral("TyMetroButtons.btnMetroStyle"), QStringLiteral("btnOk"));
    QWidget *xp = form.createControl(QStringLiteral("xpskinbtn.XPStyleButton"), QStringLiteral("cmdXp"));
    QWidget *cap = form.createControl(QStringLiteral("TyCapButtonResizeCenter.capButtonResize"), QStringLiteral("cmdCap"));
    QVERIFY(metro && xp && cap);
    // A caption with a quote and a line break checks that the form text escapes both.
    metro->setProperty("Caption", QStringLiteral("OK \"quoted\"\nsecond line"));
    metro->setProperty("BackColorUp", quint32(0x00336699));
    metro->setProperty("Tag", QStringLiteral("row 7"));
    xp->setProperty("XPBtnStyle", 1);
    cap->setProperty("Caption", QStringLiteral("held"));
    // The rectangle is in twips and must compare exactly equal after the round trip.
    form.setGeometryTwips(cap, QRectF(2400, 3000, 1800, 600));
    const QString text = form.formText();

    HostForm other(m_catalog);
    QString error;
    QVERIFY2(other.setFormText(text, &error), qPrintable(error));
    QCOMPARE(other.controlNames(), (QStringList { QStringLiteral("btnOk"), QStringLiteral("cmdXp"), QStringLiteral("cmdCap") }));
    QCOMPARE(other.formText(), text);
    QCOMPARE(other.control(QStringLiteral("btnOk"))->property("Caption").toString(), QStringLiteral("OK \"quoted\"\nsecond line"));
    // "btnok" in lower case: looking up a control by name ignores case.
    QCOMPARE(other.control(QStringLiteral("btnok"))->property("Tag").toString(), QStringLiteral("row 7"));
    QCOMPARE(other.control(QStringLiteral("cmdXp"))->property("XPBtnStyle").toInt(), 1);
    QCOMPARE(other.geometryTwips(other.control(QStringLiteral("cmdCap"))), QRectF(2400, 3000, 1800, 600));
}

// Each row is form text that must be refused, with the start of its error. Errors name a 1-based
// line of the text.
void TestControlHost::formRefusals_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    const QString begin = QStringLiteral("Begin TyCapButton.capButton cmdA\n");
    QTest::newRow("no Begin") << "Caption = string \"x\"\n" << "line 1: \"Begin ProgID Name\" expected";
    QTest::newRow("unknown class") << "# a comment\nBegin Ty.Nothing cmdA\nEnd\n" << "line 2: no loaded control library serves \"Ty.Nothing\"";
    QTest::newRow("bad name") << "Begin TyCapButton.capButton 1cmd\nEnd\n" << "line 1: \"1cmd\" is not a control name";
    // Names clash regardless of case, and the error points at the second Begin.
    QTest::newRow("two of a name") << begin + "End\nBegin xpskinbtn.XPStyleButton CMDA\nEnd\n"
                                   << "line 3: a second control named CMDA";
    // A missing End is reported at the line of its Begin, not at the end of the text.
    QTest::newRow("no End") << begin + "    Caption = string \"x\"\n" << "line 1: control cmdA has no \"End\"";
    QTest::newRow("malformed value") << begin + "    Caption = string \"x\n" + "End\n" << "line 2: ";
    QTest::newRow("unknown form entry") << begin + "    @Colour = int32 5\nEnd\n" << "line 2: unknown form entry @Colour";
    // The error points at the first settings line of the control and names the control.
    QTest::newRow("settings refused") << begin + "    Font = string \"Tahoma\"\n    ForeColor = string \"red\"\nEnd\n" << "line 2: cmdA refused its settings: ";
    // A bad place is reported at the Begin line of the control rather than at the @Width line.
    QTest::newRow("negative width") << begin + "    @Width = single -5\nEnd\n" << "line 1: the place of cmdA is not a number of twips";
}

void TestControlHost::formRefusals()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    HostForm form(m_catalog);
    // A control exists before every attempt, so each refusal can be checked against a non-empty
    // form.
    QWidget *kept = form.createControl(QStringLiteral("TyMetroButtons.btnMetroStyle"), QStringLiteral("btnKept"));
    kept->setProperty("Caption", QStringLiteral("still here"));
    const QString before = form.formText();
    QString why;
    QVERIFY(!form.setFormText(text, &why));
    QVERIFY2(why.startsWith(error), qPrintable(why));
    // A form that could not be read whole changes nothing.
    QCOMPARE(form.formText(), before);
    // The very same widget object must remain, not an equal one made again.
    QCOMPARE(form.control(QStringLiteral("btnKept")), kept);
}

void TestControlHost::propertiesKeptWithoutOwnSettings()
{
    PlainControl a;
    // PlainControl has no settings text of its own, so writePropertiesToBag falls back to its
    // declared properties.
    QVERIFY(!HostForm::hasOwnSettings(&a));
    a.Count = -7;
    a.BackColor = 0x80000012;
    a.Flag = true;
    // Non-ASCII text with an embedded quote checks encoding and escaping through the bag text.
    a.Text = QStringLiteral("\u0645\u0634\u062a\u0631\u06a9 \"x\"");
    a.Face = QFont(QStringLiteral("Tahoma"), 11);
    a.Picture = QImage(5, 3, QImage::Format_ARGB32);
    a.Picture.fill(Qt::red);
    a.Style = PlainControl::Raised;
    shop::PropertyBag bag;
    writePropertiesToBag(&a, bag);
    // Read-only State is not kept: it could not be given back.
    QVERIFY(!bag.contains(QStringLiteral("State")));
    // The unsigned 32-bit colour is stored as kind Int32 and the bool as Bool16. Reading must
    // still give the same unsigned value and true back.
    QCOMPARE(bag.readProperty(QStringLiteral("BackColor")).kind(), shop::PropValue::Kind::Int32);
    QCOMPARE(bag.readProperty(QStringLiteral("Flag")).kind(), shop::PropValue::Kind::Bool16);

    // The test goes through toText and fromText rather than reusing the bag, so the text form
    // itself must keep every kind.
    const auto reread = shop::PropertyBag::fromText(bag.toText());
    QVERIFY(reread);
    PlainControl b;
    QString error;
    QVERIFY2(readPropertiesFromBag(&b, *reread, &error), qPrintable(error));
    QCOMPARE(b.Count, a.Count);
    QCOMPARE(b.BackColor, a.BackColor);
    QCOMPARE(b.Flag, true);
    QCOMPARE(b.Text, a.Text);
    // The font is compared by family and point size, and the picture by size and one pixel's
    // colour.
    QCOMPARE(b.Face.family(), QStringLiteral("Tahoma"));
    QCOMPARE(b.Face.pointSizeF(), 11.0);
    QCOMPARE(b.Picture.size(), QSize(5, 3));
    QCOMPARE(b.Picture.pixelColor(2, 1), QColor(Qt::red));
    QCOMPARE(b.Style, PlainControl::Raised);
}

void TestControlHost::propertyRefusals_data()
{
    QTest::addColumn<QString>("bag");
    QTest::addColumn<QString>("error");
    // Each bag must be refused with an error that begins with the property's name.
    QTest::newRow("unknown key") << "Colour = int32 1\n" << "Colour: the control has no such property";
    QTest::newRow("read-only") << "State = int16 1\n" << "State: the property is read-only";
    // 70000 does not fit qint16 Count, and the message gives that type's bounds.
    QTest::newRow("too big for 16 bits") << "Count = int32 70000\n" << "Count: 70000 is outside -32768 .. 32767";
    QTest::newRow("text for a number") << "Count = string \"many\"\n" << "Count: \"many\" is not a whole number";
    // Text comes before the bad key and must stay applied. Reading a bag is not all-or-nothing,
    // unlike reading a form.
    QTest::newRow("stops at the bad key") << "Text = string \"applied\"\nCount = string \"x\"\n" << "Count: ";
}

void TestControlHost::propertyRefusals()
{
    QFETCH(QString, bag);
    QFETCH(QString, error);
    const auto parsed = shop::PropertyBag::fromText(bag);
    QVERIFY(parsed);
    PlainControl c;
    QString why;
    QVERIFY(!readPropertiesFromBag(&c, *parsed, &why));
    QVERIFY2(why.startsWith(error), qPrintable(why));
    // No row gives Count a valid value, so it keeps its default of 0 in every case.
    QCOMPARE(c.Count, qint16(0));
    if (bag.startsWith(QLatin1String("Text")))
        QCOMPARE(c.Text, QStringLiteral("applied")); // the keys before the bad one stay applied
}

void TestControlHost::valueFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QMetaType>("type");
    QTest::addColumn<QVariant>("expected"); // invalid: refused
    const QMetaType u32 = QMetaType::fromType<quint32>();
    const QMetaType i16 = QMetaType::fromType<qint16>();
    // Colours can be written as plain hex, as the forms' "&H...&" form, or as a negative decimal
    // read as the same 32 bits: -2147483643 + 4294967296 = 2147483653 = 0x80000005. More than 32
    // bits is refused.
    QTest::newRow("colour in hex") << "0x80000005" << u32 << QVariant::fromValue(quint32(0x80000005));
    QTest::newRow("colour in the forms' hex") << "&H00C0C0C0&" << u32 << QVariant::fromValue(quint32(0xC0C0C0));
    QTest::newRow("colour held signed") << "-2147483643" << u32 << QVariant::fromValue(quint32(0x80000005));
    QTest::newRow("colour too big") << "0x100000000" << u32 << QVariant();
    // -32768 is the lowest qint16 and accepted; 32768 is one past the top and refused.
    QTest::newRow("16-bit edge") << "-32768" << i16 << QVariant::fromValue(qint16(-32768));
    QTest::newRow("16-bit overflow") << "32768" << i16 << QVariant();
    QTest::newRow("not a number") << "12a" << i16 << QVariant();
    // -1 reads as true, and the word FALSE is accepted; "yes" is not.
    QTest::newRow("Boolean -1") << "-1" << QMetaType::fromType<bool>() << QVariant(true);
    QTest::newRow("Boolean word") << "FALSE" << QMetaType::fromType<bool>() << QVariant(false);
    QTest::newRow("Boolean nonsense") << "yes" << QMetaType::fromType<bool>() << QVariant();
    // For a font or a picture the expected value is text, compared through displayText. An empty
    // picture text means no picture and displays as "(none)".
    QTest::newRow("font") << "Titr, 18pt, bold" << QMetaType::fromType<QFont>() << QVariant(QStringLiteral("Titr, 18pt, bold"));
    QTest::newRow("font size nonsense") << "Titr, huge" << QMetaType::fromType<QFont>() << QVariant();
    QTest::newRow("no picture") << "" << QMetaType::fromType<QImage>() << QVariant(QStringLiteral("(none)"));
    QTest::newRow("missing picture file") << "/nonexistent/x.png" << QMetaType::fromType<QImage>() << QVariant();
}

void TestControlHost::valueFromText()
{
    QFETCH(QString, text);
    QFETCH(QMetaType, type);
    QFETCH(QVariant, expected);
    QString error;
    const auto v = controlhost::valueFromText(text, type, &error);
    if (!expected.isValid()) {
        QVERIFY(!v);
        QVERIFY(!error.isEmpty());
        return;
    }
    QVERIFY2(v, qPrintable(error));
    // The value must have exactly the requested meta type, e.g. quint32 rather than int.
    QCOMPARE(v->metaType(), type);
    // Expected text with a non-string target type means the comparison is by display text.
    if (expected.typeId() == QMetaType::QString && type.id() != QMetaType::QString)
        QCOMPARE(displayText(*v), expected.toString());
    else
        QCOMPARE(*v, expected);
}

void TestControlHost::byReferenceArguments()
{
    PlainControl c;
    EventHub hub;
    // The hub watches c under the name "ctl", which begins every event line.
    hub.watch(&c, QStringLiteral("ctl"));
    QStringList lines;
    QVariant give = qint16(9);
    // The handler runs inside the emit, before poke reads v back. Its after list holds the values
    // to write back through the pointer arguments.
    hub.setHandler([&](RaisedEvent &e) {
        if (e.name == QLatin1String("Poke"))
            e.after[0] = give;
        lines << eventLine(e);
    });
    c.poke(4, 1.5f);
    QCOMPARE(c.seen, qint16(9));
    QCOMPARE(c.seenX, 1.5f);
    // A handler's value that does not fit is not written: the control keeps its own.
    give = 100000;
    c.poke(4, 2.5f);
    QCOMPARE(c.seen, qint16(4));
    emit c.Plain2(3);
    // The second line still shows 100000: the line records what the handler gave, even though it
    // was not written.
    QCOMPARE(lines, (QStringList {
        QStringLiteral("ctl Poke(Value=4, X=1.5) -> Value=9"),
        QStringLiteral("ctl Poke(Value=4, X=2.5) -> Value=100000"),
        QStringLiteral("ctl Plain2(Value=3)") }));
    // Only the control's own signals are listed, with parameter names. The pointer shows as
    // qint16* and the by-value argument as short.
    QCOMPARE(EventHub::eventSignatures(c.metaObject()),
             (QStringList { QStringLiteral("Poke(qint16* Value, float* X)"), QStringLiteral("Plain2(short Value)") }));
}

// Typing into a value cell writes to the control at once. A value that converts is written and
// shown in the grid's own format.
void TestControlHost::propertyGridWrites()
{
    HostForm form(m_catalog);
    QWidget *metro = form.createControl(QStringLiteral("TyMetroButtons.btnMetroStyle"), QStringLiteral("btnGo"));
    PropertyGrid grid(form);
    grid.setControl(metro);
    QSignalSpy failures(&grid, &PropertyGrid::writeFailed);
    // Finds a property's row by its name in column 0, or -1 when it is absent.
    auto row = [&](const QString &name) {
        for (int r = 0; r < grid.rowCount(); ++r)
            if (grid.item(r, 0)->text() == name)
                return r;
        return -1;
    };
    // Every property of the control has its row, the read-only ones not editable.
    for (int i = QWidget::staticMetaObject.propertyCount(); i < metro->metaObject()->propertyCount(); ++i)
        QVERIFY(row(QString::fromLatin1(metro->metaObject()->property(i).name())) >= 0);

    grid.item(row(QStringLiteral("Caption")), 1)->setText(QStringLiteral("Go"));
    QCOMPARE(metro->property("Caption").toString(), QStringLiteral("Go"));
    grid.item(row(QStringLiteral("BackColorUp")), 1)->setText(QStringLiteral("0x00B48246"));
    QCOMPARE(metro->property("BackColorUp").toUInt(), 0x00B48246u);
    // A colour typed in hex is shown in hex again after the write.
    QCOMPARE(grid.item(row(QStringLiteral("BackColorUp")), 1)->text(), QStringLiteral("0x00B48246"));
    // An enum entered by name is stored as its value, 2, and shown as "2 (teyraImgCenter)".
    grid.item(row(QStringLiteral("ImageAlignment")), 1)->setText(QStringLiteral("teyraImgCenter"));
    QCOMPARE(metro->property("ImageAlignment").toInt(), 2);
    QCOMPARE(grid.item(row(QStringLiteral("ImageAlignment")), 1)->text(), QStringLiteral("2 (teyraImgCenter)"));
    // The Left row moves the control on the form in twips.
    grid.item(row(QStringLiteral("Left")), 1)->setText(QStringLiteral("1500"));
    QCOMPARE(form.geometryTwips(metro).left(), 1500.0);
    QCOMPARE(failures.count(), 0);

    // A value that does not convert is reported and the row shows the control's value again.
    grid.item(row(QStringLiteral("FontSize")), 1)->setText(QStringLiteral("huge"));
    // writeFailed is emitted once, with the property name and the conversion message as its first
    // argument.
    QCOMPARE(failures.count(), 1);
    QCOMPARE(failures.at(0).at(0).toString(), QStringLiteral("FontSize: \"huge\" is not a whole number"));
    QCOMPARE(grid.item(row(QStringLiteral("FontSize")), 1)->text(), metro->property("FontSize").toString());
}

void TestControlHost::handlerFailureOutsideAScript()
{
    // A handler that throws when the user clicks (no script running) is
    // reported in the log, and the next script run is not blamed for it.
    HostForm form(m_catalog);
    ScriptHost script(form);
    // c_Click handles c's Click through the Control_Event naming, and fails only when the click
    // comes.
    QVERIFY2(script.run(QStringLiteral("form.create('TyCapButton.capButton', 'c');\n"
                                       "function c_Click() { throw new Error('boom'); }\n"), QStringLiteral("setup.js")),
             qPrintable(script.errorText()));
    // The form is shown and exposed so that the synthesized mouse click reaches the control.
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget *c = form.control(QStringLiteral("c"));
    QTest::mouseClick(c, Qt::LeftButton, {}, c->rect().center());
    // The failure is logged as "! file:line: in the handler of ..." at the fourth log entry, after
    // the lines of the click's events.
    QCOMPARE(script.eventLog().value(3), QStringLiteral("! setup.js:2: in the handler of c.Click: boom"));
    // No run was in progress, so errorText stays empty and the next run succeeds.
    QVERIFY(script.errorText().isEmpty());
    QVERIFY(script.run(QStringLiteral("form.log('next');"), QStringLiteral("next.js")));
}

// The window's method list, argument line and invoke button call a method of the selected control
// and show its result.
void TestControlHost::windowInvokesMethods()
{
    HostForm form(m_catalog);
    ScriptHost script(form);
    HostWindow window(form, script);
    QWidget *cap = form.createControl(QStringLiteral("TyCapButtonResizeCenter.capButtonResize"), QStringLiteral("cmdGo"));
    QVERIFY(cap);
    window.selectControl(QStringLiteral("cmdGo"));
    auto *methods = window.findChild<QComboBox *>(QStringLiteral("methods"));
    auto *arguments = window.findChild<QLineEdit *>(QStringLiteral("arguments"));
    auto *invoke = window.findChild<QPushButton *>(QStringLiteral("invoke"));
    auto *result = window.findChild<QLabel *>(QStringLiteral("result"));
    QVERIFY(methods && arguments && invoke && result);
    // Methods are offered by normalised signature.
    QVERIFY(methods->findText(QStringLiteral("setSurfaceSize(double,double)")) >= 0);

    methods->setCurrentText(QStringLiteral("setSurfaceSize(double,double)"));
    // Arguments are comma-separated script values. A method returning nothing shows "(none)", and
    // this one resizes the control in twips.
    arguments->setText(QStringLiteral("3000, 900"));
    invoke->click();
    QCOMPARE(result->text(), QStringLiteral("Result: (none)"));
    QCOMPARE(form.geometryTwips(cap).size(), QSizeF(3000, 900));

    methods->setCurrentText(QStringLiteral("constituent(QString)"));
    arguments->setText(QStringLiteral("\"surface\""));
    invoke->click();
    // The returned object is shown as JSON and carries the width set by the call before.
    QVERIFY2(result->text().startsWith(QLatin1String("Result: {")), qPrintable(result->text()));
    QVERIFY2(result->text().contains(QLatin1String("\"width\":3000")), qPrintable(result->text()));

    arguments->setText(QStringLiteral("1, 2, 3"));
    invoke->click();
    // A wrong argument count names the control and the method.
    QCOMPARE(result->text(), QStringLiteral("Failed: cmdGo.constituent takes no 3 arguments"));
    // Text that does not parse is reported with an "Arguments: " prefix instead of as a failed
    // call.
    arguments->setText(QStringLiteral("(("));
    invoke->click();
    QVERIFY2(result->text().startsWith(QLatin1String("Arguments: ")), qPrintable(result->text()));
}

QTEST_MAIN(TestControlHost)
#include "tst_controlhost.moc"
