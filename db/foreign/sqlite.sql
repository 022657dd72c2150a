-- A shop as another program could make it, for the embedded SQLite backend.
-- Every column the programs read or write only by position carries a name of
-- its own here, the views hold extra columns at the positions nobody reads,
-- and the tables behind them are laid out differently. Tables and columns
-- that the programs name keep their names. Garment keys are 64-bit.
-- Run like sqlite.sql: FTR.db, sms.db, Setting.db and velmora.db attached.
-- Each statement ends with ';' at the end of a line.

-- The cover label binds every column of this table by name, in this order.
CREATE TABLE FTR.FactorSell (
    FactorID        TEXT NOT NULL PRIMARY KEY,
    FactorNumber    TEXT NOT NULL,
    FactorYear      TEXT NOT NULL DEFAULT '',
    DateIN          TEXT NOT NULL DEFAULT '',
    TimeIN          TEXT NOT NULL DEFAULT '',
    DateOut         TEXT NOT NULL DEFAULT '',
    TimeOuts        TEXT NOT NULL DEFAULT '',
    CustomerID      INTEGER NOT NULL DEFAULT 0,
    CustomerName    TEXT NOT NULL DEFAULT '',
    CustomerPhone   TEXT NOT NULL DEFAULT '',
    CustomerAddress TEXT NOT NULL DEFAULT '',
    FactorItem      TEXT NOT NULL DEFAULT '',
    FactorSum       NUMERIC(19,4) NOT NULL DEFAULT 0,
    FactorOff       NUMERIC(19,4) NOT NULL DEFAULT 0,
    Descriptions    TEXT NOT NULL DEFAULT '',
    Clothings       TEXT NOT NULL DEFAULT '',
    AccountID       INTEGER NOT NULL DEFAULT 0,
    StatusOut       INTEGER NOT NULL DEFAULT 0,
    StatusDo        INTEGER NOT NULL DEFAULT 0,
    Prints          INTEGER NOT NULL DEFAULT 0,
    OWOFish         INTEGER NOT NULL DEFAULT 0
);

-- Position 9 holds the order key; the rest is free.
CREATE TABLE FTR.FactorSellColor (
    RowPK               INTEGER PRIMARY KEY,
    LineSeq             INTEGER NOT NULL DEFAULT 0,
    ItemRef             INTEGER NOT NULL DEFAULT 0,
    ItemTitle           TEXT NOT NULL DEFAULT '',
    ShadeLine           INTEGER NOT NULL DEFAULT 0,
    ShadeRef            INTEGER NOT NULL DEFAULT 0,
    ShadeTitle          TEXT NOT NULL DEFAULT '',
    Remark              TEXT NOT NULL DEFAULT '',
    InvoiceNo           TEXT NOT NULL DEFAULT '',
    InvoiceKey          TEXT NOT NULL,
    StatusDoDescription TEXT NOT NULL DEFAULT '',
    Tariff              NUMERIC(19,4) NOT NULL DEFAULT 0,
    StatusDo            INTEGER NOT NULL DEFAULT 0,
    Rebate              NUMERIC(19,4) NOT NULL DEFAULT 0,
    StatusDoBack        INTEGER NOT NULL DEFAULT 0,
    PromisedOn          TEXT NOT NULL DEFAULT '',
    ShelfCode           TEXT NOT NULL DEFAULT 'A1'
);

CREATE TABLE FTR.ItemTreatment (
    TreatmentNo    INTEGER PRIMARY KEY,
    TreatmentTitle TEXT NOT NULL DEFAULT '',
    InvoiceKey     TEXT NOT NULL,
    ShadeLine      INTEGER NOT NULL,
    TreatmentRef   INTEGER NOT NULL DEFAULT 0,
    Fee            NUMERIC(19,4) NOT NULL DEFAULT 0
);

CREATE TABLE FTR.CashReceipt (
    ReceiptNo  INTEGER PRIMARY KEY,
    PaidAmount NUMERIC(19,4) NOT NULL DEFAULT 0,
    InvoiceKey TEXT NOT NULL,
    PaidOn     TEXT NOT NULL DEFAULT '',
    PaidAt     TEXT NOT NULL DEFAULT '',
    Method     INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX FTR.ixSellDate ON FactorSell (DateIN);
CREATE INDEX FTR.ixSellNumber ON FactorSell (FactorNumber, FactorID);
CREATE INDEX FTR.ixColorInvoice ON FactorSellColor (InvoiceKey, StatusDo);
CREATE INDEX FTR.ixColorStatus ON FactorSellColor (StatusDo, InvoiceKey);
CREATE INDEX FTR.ixTreatmentLine ON ItemTreatment (InvoiceKey, ShadeLine);
CREATE INDEX FTR.ixReceiptInvoice ON CashReceipt (InvoiceKey);

-- Leading columns as FactorSell; the ones read by position renamed.
CREATE VIEW FTR.FactorSells AS
SELECT f.FactorID, f.FactorNumber, f.FactorYear, f.DateIN AS ReceivedOn, f.TimeIN, f.DateOut, f.TimeOuts,
       f.CustomerID AS ClientNo, f.CustomerName AS ClientTitle, f.CustomerPhone AS ClientTel,
       f.CustomerAddress, f.FactorItem, f.FactorSum, f.FactorOff, f.Descriptions, f.Clothings,
       f.AccountID, f.StatusOut, f.StatusDo, f.Prints, f.OWOFish,
       f.Clothings AS Summary,
       (SELECT COUNT(*) FROM FactorSellColor c WHERE c.InvoiceKey = f.FactorID) AS Pieces
FROM FactorSell f;

CREATE VIEW FTR.FactorListClient AS
SELECT f.FactorID AS Ref, f.DateIN, c.ShelfCode, f.FactorNumber, c.StatusDo
FROM FactorSell f LEFT JOIN FactorSellColor c ON c.InvoiceKey = f.FactorID;

-- Read by position: 0, 1, 3, 4, 6, 7, 11, 13, 15, 16. The others are filler.
CREATE VIEW FTR.FactorSellDetailColorShow AS
SELECT c.InvoiceNo AS Num, c.LineSeq AS Seq, c.ShelfCode AS Shelf, c.ItemTitle AS Item,
       c.ShadeLine AS Shade, c.InvoiceKey AS FactorID, c.ShadeTitle AS Tint, c.Remark AS Memo,
       c.Tariff - c.Rebate AS Net, c.ItemRef AS ItemNo, c.PromisedOn AS Due, c.StatusDo AS ReadyFlag,
       c.Tariff AS Cost, c.RowPK AS LineKey, c.Rebate AS Cut, c.StatusDoBack AS BackFlag,
       c.StatusDoDescription AS Clerk, c.ShadeRef AS ShadeNo, 'x' AS Spare
FROM FactorSellColor c;

-- Position 4 is the service name; nothing here is called RowPK.
CREATE VIEW FTR.FactorSellServiceList AS
SELECT s.Fee AS Amount, s.ShadeLine AS RowIDColor, s.TreatmentRef AS Ref, s.InvoiceKey AS FactorID,
       s.TreatmentTitle AS Treatment, s.TreatmentNo AS Seq
FROM ItemTreatment s;

CREATE VIEW FTR.FactorSellPaymentsGeneral AS
SELECT SUM(p.PaidAmount) AS Paid, f.FactorSum, f.FactorOff AS Off, f.FactorID
FROM FactorSell f JOIN CashReceipt p ON p.InvoiceKey = f.FactorID
GROUP BY f.FactorID, f.FactorSum, f.FactorOff;

-- Positions 1 to 5 written by the station; its key lies past them.
CREATE TABLE sms.RequestSendSMS (
    Priority INTEGER NOT NULL DEFAULT 5,
    Receiver TEXT NOT NULL DEFAULT '',
    Body     TEXT NOT NULL DEFAULT '',
    QueuedOn TEXT NOT NULL DEFAULT '',
    QueuedAt TEXT NOT NULL DEFAULT '',
    FactorID TEXT NOT NULL DEFAULT '',
    SMSRowID INTEGER PRIMARY KEY,
    Sent     INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX sms.ixRequestFactor ON RequestSendSMS (FactorID);

CREATE TABLE sms.SMSBox (
    Channel TEXT NOT NULL DEFAULT 'sms',
    Subject TEXT NOT NULL DEFAULT '',
    Topic   TEXT NOT NULL DEFAULT '',
    Phone   TEXT NOT NULL DEFAULT '',
    ID      INTEGER PRIMARY KEY,
    Opened  INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE Setting.BasicSetting (
    Slogan       TEXT NOT NULL DEFAULT '',
    ModelNumber  INTEGER NOT NULL DEFAULT 0,
    PhoneNumbers TEXT NOT NULL DEFAULT '',
    BusName      TEXT NOT NULL DEFAULT '',
    SettingNo    INTEGER PRIMARY KEY
);

CREATE TABLE Setting.Factor (
    SettingNo   INTEGER PRIMARY KEY,
    PaperSize   TEXT NOT NULL DEFAULT 'A5',
    PrintNumber INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE Setting.SMSIDCaller (
    SMSTextDetailFlag INTEGER NOT NULL DEFAULT 0,
    LineNumber        TEXT NOT NULL DEFAULT '',
    SMSText           TEXT NOT NULL DEFAULT '',
    SettingNo         INTEGER PRIMARY KEY
);

-- Positions 0 to 3 written by the station; RowID is the log's own key.
CREATE TABLE velmora.Client (
    "PieceKey" INTEGER NOT NULL DEFAULT 0,
    "IsReady"  INTEGER NOT NULL DEFAULT 0,
    "IsBack"   INTEGER NOT NULL DEFAULT 0,
    "Memo"     TEXT NOT NULL DEFAULT '',
    Station    TEXT NOT NULL DEFAULT '',
    RowID      INTEGER PRIMARY KEY,
    Stamp      TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
