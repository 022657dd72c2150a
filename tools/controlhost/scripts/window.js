// The picture of the controlhost window for the documentation. Run in the
// window (not --offscreen), on any platform plugin:
//   QT_QPA_PLATFORM=offscreen CONTROLHOST_SHOTS=docs/screenshots/controls \
//   build/bin/controlhost --script tools/controlhost/scripts/window.js
var out = form.env("CONTROLHOST_SHOTS") || "docs/screenshots/controls";
form.create("TyMetroButtons.btnMetroStyle", "btnPrint");
btnPrint.Caption = "Print";
btnPrint.BackColorUp = 0x00B48246;
btnPrint.ForeColor = 0x00FFFFFF;
form.create("xpskinbtn.XPStyleButton", "cmdSave");
cmdSave.Caption = "&Save";
cmdSave.Left = 4800;
cmdSave.Top = 120;
function btnPrint_MouseDown(e) { e.Shift = 1; }
form.click("btnPrint");
form.click("cmdSave");
form.wait(100);
form.screenshot("*", out + "/controlhost.png");
form.quit(0);
