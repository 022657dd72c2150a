// The skinned XP-style button: pointer over, pressed and released, the
// keyboard and its access key, a by-reference pointer move, saved and loaded.
var work = form.env("CONTROLHOST_WORK");
form.logEvents(["Click", "MouseDown", "MouseMove", "KeyDown", "KeyUp", "skinApplied"]);

form.create("xpskinbtn.XPStyleButton", "cmdSave");
cmdSave.Caption = "&Save";
cmdSave.Font = "Tahoma, 10pt";
checkEqual(cmdSave.SkinState, 0, "NORMAL");
checkThrows(function () { cmdSave.SkinState = 3; }, "read-only");

// The form's first control takes the focus when the form is activated.
form.focus("cmdSave");
checkEqual(cmdSave.SkinState, 2, "FOCUS");
form.log("pointer in, press, release");
form.mouseMove("cmdSave", 0, 300, 150);
checkEqual(cmdSave.SkinState, 1, "OVER");
form.mouseDown("cmdSave", 1, 300, 150);
checkEqual(cmdSave.SkinState, 3, "DOWN");
if (work) form.screenshot("cmdSave", work + "/xpskin-down.png");
form.mouseUp("cmdSave", 1, 300, 150);

form.log("a handler moves the pointer outside: the button lets go of the look");
function cmdSave_MouseMove(e) { if (e.X === 600) e.X = -100; }
form.mouseMove("cmdSave", 0, 600, 150);
checkEqual(cmdSave.SkinState, 2, "FOCUS, the focused look without the pointer");

form.log("keyboard");
form.key("cmdSave", "Space");
form.key("cmdSave", "Alt+S");

form.log("silver");
cmdSave.XPBtnStyle = "XPSilver";
checkEqual(cmdSave.XPBtnStyle, 1);
cmdSave.Enabled = false;
form.focus("");
if (work) form.screenshot("cmdSave", work + "/xpskin-silver-disabled.png");
cmdSave.Enabled = true;

var saved = cmdSave.settings();
check(saved.indexOf('Caption = string "&Save"') >= 0, "the caption is saved: " + saved);
form.save(work + "/xpskin.form");
form.clear();
form.load(work + "/xpskin.form");
checkEqual(cmdSave.settings(), saved);
checkEqual(cmdSave.XPBtnStyle, 1);
checkEqual(cmdSave.Caption, "&Save");
