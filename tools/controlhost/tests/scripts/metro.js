// The metro button as the station uses it: created by ProgID, set up, clicked
// with the mouse and the keyboard, saved with the form and loaded back.
var data = form.env("SHOP_SOURCE_DIR") + "/tools/controlhost/tests/data/";
var work = form.env("CONTROLHOST_WORK");
form.logEvents(["Click", "MouseDown", "MouseUp", "KeyDown", "KeyPress", "KeyUp", "propertyChanged"]);

form.create("TyMetroButtons.btnMetroStyle", "btnPrint");
btnPrint.Caption = "چاپ شماره";
btnPrint.Font = "Tahoma, 15pt";
btnPrint.BackColorUp = 0x00B48246;
btnPrint.ForeColor = 0x00FFFFFF;
btnPrint.BackColorDown = 0x00804010;
btnPrint.FontSelectedColor = 0x0000FFFF;
btnPrint.BoarderColor = 0x00FFFFFF;
btnPrint.Icon = data + "icon.png";
btnPrint.ImageAlignment = "teyraImgLeft";
btnPrint.CaptionTag = "F5";
btnPrint.Tag = "print";
checkEqual(btnPrint.Caption, "چاپ شماره");
checkEqual(btnPrint.Icon, "32 x 32 px");
checkEqual(btnPrint.ImageAlignment, 1, "enumeration set by its name");
checkEqual(btnPrint.Width, 4350, "a new button is 4350 twips wide");

// A caption alignment outside 0..2 is refused and changes nothing.
btnPrint.Alignment = 5;
checkEqual(btnPrint.Alignment, 2);
checkThrows(function () { btnPrint.FontSize = 70000; }, "outside", "a size beyond 16 bits");
checkThrows(function () { btnPrint.Captoin = "x"; }, "no property Captoin");

// The station's use: Click flips Selected.
function btnPrint_Click(e) {
    btnPrint.Selected = !btnPrint.Selected;
    form.log("selected " + btnPrint.Selected);
}
// By-reference arguments: a handler may change them; the log shows both.
btnPrint.on("MouseDown", function (e) { e.Shift = 4; });
form.click("btnPrint");
// The log as the script reads it: the press, the click, the handler's change.
var clickLines = form.events().slice(-5);
checkEqual(clickLines[0].split("(")[0], "btnPrint MouseDown");
checkEqual(clickLines.slice(1, 3), ["btnPrint Click()", "btnPrint propertyChanged(name=\"Selected\")"]);
if (work) form.screenshot("btnPrint", work + "/metro-selected.png");
form.focus("btnPrint");
form.key("btnPrint", "Space");
checkEqual(btnPrint.Selected, false);
// The caption is bold only while the button has the focus.
form.focus("");

var saved = btnPrint.settings();
form.save(work + "/metro.form");
form.clear();
checkEqual(form.controls(), []);
form.load(work + "/metro.form");
checkEqual(form.controls(), ["btnPrint"]);
checkEqual(btnPrint.settings(), saved, "settings after the round trip");
checkEqual(btnPrint.Caption, "چاپ شماره");
checkEqual(btnPrint.Tag, "print");
checkEqual(btnPrint.Icon, "32 x 32 px");
form.click("btnPrint");
checkEqual(btnPrint.Selected, true, "the named handler still runs after the load");
