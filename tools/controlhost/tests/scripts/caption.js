// The three caption picture buttons: each created by ProgID or class id, given
// its pictures and caption, pressed with each mouse button, saved and loaded.
var data = form.env("SHOP_SOURCE_DIR") + "/tools/controlhost/tests/data/";
var work = form.env("CONTROLHOST_WORK");
form.logEvents(["Click", "HoldOn", "HoldOff", "MouseDown"]);

var builds = [
    ["TyCapButton.capButton", "cmdPlain"],
    ["{C1056927-A5C2-487D-A6FE-E0C7C69D3B9A}", "cmdResize"],
    ["f82dc56f-98b4-49d7-85bb-96fbb3ee4df0", "cmdCenter"]
];
builds.forEach(function (b) {
    var c = form.create(b[0], b[1]);
    c.UpPicture = data + "up.png";
    checkEqual(c.Width, 98 * 15, b[1] + ": the first up picture sizes the button");
    c.DownPicture = data + "down.png";
    c.Caption = "خروج";
    c.ForeColor = 0x00FFFFFF;
    checkEqual(c.UpPicture, "98 x 42 px", b[1] + " up picture");
});

// The centred build's own properties: 16-bit Booleans and the font size text.
cmdCenter.Enabled = -1;
cmdCenter.FontSize = "12";
checkEqual(cmdCenter.FontSize, "12");
cmdCenter.FontSize = "big";
checkEqual(cmdCenter.FontSize, "12", "text that is no size changes nothing");
checkThrows(function () { cmdPlain.FontSize = "12"; }, "no property FontSize", "only the centred build has a font size");

// Any release ends the press with HoldOff and Click; only a left press
// starts it with HoldOn.
var clicks = 0;
function cmdPlain_Click() { clicks++; }
builds.forEach(function (b) {
    form.log(b[1]);
    form.click(b[1]);
    form.mouseDown(b[1], 2);
    form.mouseUp(b[1], 2);
});
checkEqual(clicks, 2);
checkEqual(form.events().slice(-3), ["cmdCenter MouseDown(Button=2)", "cmdCenter HoldOff()", "cmdCenter Click()"]);

// A press dragged off the button and let go outside ends the hold, no click.
form.mouseDown("cmdPlain", 1, 200, 200);
form.mouseMove("cmdPlain", 1, 5000, 5000);
form.mouseUp("cmdPlain", 1, 5000, 5000);

if (work) form.screenshot("", work + "/caption.png");

// The plain build fits its width to the caption; the others keep theirs.
check(cmdPlain.Width < 98 * 15, "a short caption narrows the plain build");
checkEqual(cmdResize.Width, 98 * 15);
var saved = builds.map(function (b) { return this[b[1]].settings(); }, this);
var widths = builds.map(function (b) { return this[b[1]].Width; }, this);
form.save(work + "/caption.form");
form.clear();
form.load(work + "/caption.form");
builds.forEach(function (b, i) {
    checkEqual(this[b[1]].settings(), saved[i], b[1] + " settings after the round trip");
    checkEqual(this[b[1]].Caption, "خروج");
    checkEqual(this[b[1]].Width, widths[i], b[1] + " width from the form file");
}, this);
form.click("cmdCenter");
