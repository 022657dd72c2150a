// The printer list on a real CUPS server: created by class id, its dispatch
// interface called by name and by id, a printer's paper changed, its
// properties saved with the form and loaded back. The server may list other
// printers too, so rows are found by name.
var queue = form.env("CONTROLHOST_QUEUE");
var work = form.env("CONTROLHOST_WORK");
form.logEvents(["OnPrinterPropertyChanged", "OnDefaultChanged", "OnClick"]);

form.create("{3574D77D-41DD-11D3-8994-000000000000}", "lstPrinters");
lstPrinters.Width = 9000;
lstPrinters.Height = 2400;
var count = lstPrinters.PlGetPrinterCount();
// The version-independent ProgID is served too, and kept as the listed one.
form.create("PrnRosterCtrl.PrinterListCtrl", "lstSecond");
check(form.text().indexOf("Begin PrnRosterCtrl.PrinterListCtrl.1 lstSecond") >= 0, "listed ProgID in the form");
form.remove("lstSecond");
checkEqual(lstPrinters.dispatch(30, []), count, "PlGetPrinterCount by dispatch id");
var row = -1;
for (var i = 0; i < count; ++i)
    if (lstPrinters.plgetprintername(i) === queue) row = i;  // names match in any case
check(row >= 0, queue + " is listed");
form.log("driver " + lstPrinters.PlGetDriverName(row));

// Failures come back as script errors with the control's code and text.
var err = checkThrows(function () { lstPrinters.PlGetPrinterName(count + 5); }, "Invalid Printer Index");
checkEqual(err.code, 0x800403EA);
err = checkThrows(function () { lstPrinters.PlFrobnicate(); }, "Unknown name");
checkEqual(err.code, 0x80020006);
checkThrows(function () { lstPrinters.PlSetCopies(row); }, "", "a missing argument");

var papers = lstPrinters.PlGetPaperNames(row);
var constants = lstPrinters.PlGetPaperConstants(row);
checkEqual(papers.length, constants.length);
var a4 = constants[papers.indexOf("A4")];
check(a4 !== undefined, "the driver offers A4: " + JSON.stringify(papers));
lstPrinters.PlSetPaper(row, a4);
checkEqual(lstPrinters.PlGetPaper(row), "A4");
form.log("paper " + lstPrinters.PlGetPaper(row));

// Selection by the user raises OnSelectedChanged with the rows.
lstPrinters.PlSetSelectedIndex(row);
checkEqual(lstPrinters.PlGetSelectedIndex(), row);

// A host may refuse a change of a stock property through the by-reference
// argument of propertyRequestEdit; the put then changes nothing.
var refuse = true;
function lstPrinters_propertyRequestEdit(e) { if (refuse) e.allow = false; }
var before = lstPrinters.BackColor;
lstPrinters.BackColor = 0x000000FF;
checkEqual(lstPrinters.BackColor, before, "the refused colour is not taken");
refuse = false;
lstPrinters.ShowMenu = 0;
lstPrinters.BackColor = 0x00F0E0D0;
lstPrinters.Font = "Noto Sans Arabic, 10pt";
if (work) form.screenshot("lstPrinters", work + "/printerlist.png");
var saved = lstPrinters.settings();
form.save(work + "/printerlist.form");
form.clear();
form.load(work + "/printerlist.form");
checkEqual(lstPrinters.settings(), saved);
checkEqual(lstPrinters.BackColor, 0x00F0E0D0);
checkEqual(lstPrinters.Width, 9000);
checkEqual(lstPrinters.PlGetPaper(row), "A4", "the printer kept its paper");
