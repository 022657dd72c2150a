// Draws the pictures of docs/controls.md: each control in the looks a form
// gives it. Run from the repository folder with the build's controlhost:
//   CONTROLHOST_SHOTS=docs/screenshots/controls \
//   build/bin/controlhost --offscreen --script tools/controlhost/scripts/screenshots.js
// The printer list picture needs a CUPS server (CUPS_SERVER) with printers.
var out = form.env("CONTROLHOST_SHOTS") || "docs/screenshots/controls";
var data = form.env("SHOP_SOURCE_DIR") || ".";
data += "/tools/controlhost/tests/data/";

// Metro button: the station's colours, a Persian caption, an icon, a tag.
form.create("TyMetroButtons.btnMetroStyle", "btnNormal");
form.create("TyMetroButtons.btnMetroStyle", "btnSelected");
["btnNormal", "btnSelected"].forEach(function (n) {
    var b = this[n];
    b.Caption = "چاپ شماره";
    b.Font = "Tahoma, 15pt";
    b.BackColorUp = 0x00B48246;
    b.ForeColor = 0x00FFFFFF;
    b.BackColorDown = 0x00804010;
    b.FontSelectedColor = 0x0000FFFF;
    b.BoarderColor = 0x00FFFFFF;
    b.Icon = data + "icon.png";
    b.ImageAlignment = "teyraImgLeft";
}, this);
btnSelected.Top = btnNormal.Top;
btnSelected.Left = btnNormal.Left + btnNormal.Width + 240;
btnSelected.Selected = true;
form.wait(50);
form.focus("");  // the caption is bold only while the button has the focus
form.screenshot("", out + "/metro.png");
form.clear();

// Caption buttons: the three builds with the same pictures and caption;
// the centred build also held down. The plain build sizes itself to its
// caption, the others are made as wide as a form would.
var builds = [["TyCapButton.capButton", "cmdPlain"], ["TyCapButtonResize.capButtonResize", "cmdResize"],
              ["TyCapButtonResizeCenter.capButtonResize", "cmdCenter"], ["TyCapButtonResizeCenter.capButtonResize", "cmdHeld"]];
var left = 120;
builds.forEach(function (b) {
    var c = form.create(b[0], b[1]);
    c.UpPicture = data + "up.png";
    c.DownPicture = data + "down.png";
    c.Caption = "خروج";
    c.ForeColor = 0x00FFFFFF;
    if (b[1] !== "cmdPlain") c.Width = 1800;
    c.Top = 120;
    c.Left = left;
    left += c.Width + 240;
});
form.mouseDown("cmdHeld", 1);
form.screenshot("", out + "/caption.png");
form.mouseUp("cmdHeld", 1);
form.clear();

// XP-style button: warm and silver schemes, the pointer over one, a disabled one.
var looks = [["cmdWarm", 0, true], ["cmdSilver", 1, true], ["cmdOver", 0, true], ["cmdOff", 1, false]];
left = 120;
looks.forEach(function (l) {
    var x = form.create("xpskinbtn.XPStyleButton", l[0]);
    x.Caption = "&Save";
    x.XPBtnStyle = l[1];
    x.Enabled = l[2];
    x.Width = 1500;
    x.Height = 450;
    x.Top = 120;
    x.Left = left;
    left += 1740;
});
form.focus("");
form.mouseMove("cmdOver", 0, 300, 200);
form.screenshot("", out + "/xpskin.png");
form.clear();

// Printer list: the printers of the CUPS server the run can reach.
if (form.env("CUPS_SERVER")) {
    form.create("PrnRosterCtrl.PrinterListCtrl.1", "lstPrinters");
    lstPrinters.Width = 12000;
    lstPrinters.Height = 2700;
    form.wait(200);
    form.screenshot("lstPrinters", out + "/printerlist.png");
    form.clear();
}
