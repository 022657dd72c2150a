-- A shop as another program could make it, for PostgreSQL (see
-- foreign/sqlite.sql for what differs from the project's own scripts).
-- Garment keys are bigint; the log's columns keep their mixed case quoted.
-- Run on an empty database. Each statement ends with ';' at the end of a line.

CREATE SCHEMA FTR;
CREATE SCHEMA sms;
CREATE SCHEMA Setting;
CREATE SCHEMA velmora;

CREATE TABLE FTR.FactorSell (
    FactorID        varchar(10) NOT NULL PRIMARY KEY,
    FactorNumber    varchar(7) NOT NULL,
    FactorYear      varchar(3) NOT NULL DEFAULT '',
    DateIN          varchar(10) NOT NULL DEFAULT '',
    TimeIN          varchar(15) NOT NULL DEFAULT '',
    DateOut         varchar(10) NOT NULL DEFAULT '',
    TimeOuts        varchar(15) NOT NULL DEFAULT '',
    CustomerID      integer NOT NULL DEFAULT 0,
    CustomerName    varchar(100) NOT NULL DEFAULT '',
    CustomerPhone   varchar(100) NOT NULL DEFAULT '',
    CustomerAddress text NOT NULL DEFAULT '',
    FactorItem      varchar(100) NOT NULL DEFAULT '',
    FactorSum       numeric(19,4) NOT NULL DEFAULT 0,
    FactorOff       numeric(19,4) NOT NULL DEFAULT 0,
    Descriptions    text NOT NULL DEFAULT '',
    Clothings       text NOT NULL DEFAULT '',
    AccountID       integer NOT NULL DEFAULT 0,
    StatusOut       integer NOT NULL DEFAULT 0,
    StatusDo        integer NOT NULL DEFAULT 0,
    Prints          integer NOT NULL DEFAULT 0,
    OWOFish         integer NOT NULL DEFAULT 0
);

CREATE TABLE FTR.FactorSellColor (
    RowPK               bigint PRIMARY KEY,
    LineSeq             integer NOT NULL DEFAULT 0,
    ItemRef             integer NOT NULL DEFAULT 0,
    ItemTitle           varchar(100) NOT NULL DEFAULT '',
    ShadeLine           integer NOT NULL DEFAULT 0,
    ShadeRef            integer NOT NULL DEFAULT 0,
    ShadeTitle          varchar(50) NOT NULL DEFAULT '',
    Remark              text NOT NULL DEFAULT '',
    InvoiceNo           varchar(7) NOT NULL DEFAULT '',
    InvoiceKey          varchar(10) NOT NULL,
    StatusDoDescription text NOT NULL DEFAULT '',
    Tariff              numeric(19,4) NOT NULL DEFAULT 0,
    StatusDo            integer NOT NULL DEFAULT 0,
    Rebate              numeric(19,4) NOT NULL DEFAULT 0,
    StatusDoBack        integer NOT NULL DEFAULT 0,
    PromisedOn          varchar(10) NOT NULL DEFAULT '',
    ShelfCode           varchar(5) NOT NULL DEFAULT 'A1'
);

CREATE TABLE FTR.ItemTreatment (
    TreatmentNo    bigint PRIMARY KEY,
    TreatmentTitle varchar(100) NOT NULL DEFAULT '',
    InvoiceKey     varchar(10) NOT NULL,
    ShadeLine      integer NOT NULL,
    TreatmentRef   integer NOT NULL DEFAULT 0,
    Fee            numeric(19,4) NOT NULL DEFAULT 0
);

CREATE TABLE FTR.CashReceipt (
    ReceiptNo  bigint PRIMARY KEY,
    PaidAmount numeric(19,4) NOT NULL DEFAULT 0,
    InvoiceKey varchar(10) NOT NULL,
    PaidOn     varchar(10) NOT NULL DEFAULT '',
    PaidAt     varchar(15) NOT NULL DEFAULT '',
    Method     integer NOT NULL DEFAULT 0
);

CREATE INDEX ixSellDate ON FTR.FactorSell (DateIN);
CREATE INDEX ixSellNumber ON FTR.FactorSell (FactorNumber, FactorID);
CREATE INDEX ixColorInvoice ON FTR.FactorSellColor (InvoiceKey, StatusDo);
CREATE INDEX ixColorStatus ON FTR.FactorSellColor (StatusDo, InvoiceKey);
CREATE INDEX ixTreatmentLine ON FTR.ItemTreatment (InvoiceKey, ShadeLine);
CREATE INDEX ixReceiptInvoice ON FTR.CashReceipt (InvoiceKey);

CREATE VIEW FTR.FactorSells AS
SELECT f.FactorID, f.FactorNumber, f.FactorYear, f.DateIN AS ReceivedOn, f.TimeIN, f.DateOut, f.TimeOuts,
       f.CustomerID AS ClientNo, f.CustomerName AS ClientTitle, f.CustomerPhone AS ClientTel,
       f.CustomerAddress, f.FactorItem, f.FactorSum, f.FactorOff, f.Descriptions, f.Clothings,
       f.AccountID, f.StatusOut, f.StatusDo, f.Prints, f.OWOFish,
       f.Clothings AS Summary,
       (SELECT COUNT(*) FROM FTR.FactorSellColor c WHERE c.InvoiceKey = f.FactorID) AS Pieces
FROM FTR.FactorSell f;

CREATE VIEW FTR.FactorListClient AS
SELECT f.FactorID AS Ref, f.DateIN, c.ShelfCode, f.FactorNumber, c.StatusDo
FROM FTR.FactorSell f LEFT JOIN FTR.FactorSellColor c ON c.InvoiceKey = f.FactorID;

CREATE VIEW FTR.FactorSellDetailColorShow AS
SELECT c.InvoiceNo AS Num, c.LineSeq AS Seq, c.ShelfCode AS Shelf, c.ItemTitle AS Item,
       c.ShadeLine AS Shade, c.InvoiceKey AS FactorID, c.ShadeTitle AS Tint, c.Remark AS Memo,
       c.Tariff - c.Rebate AS Net, c.ItemRef AS ItemNo, c.PromisedOn AS Due, c.StatusDo AS ReadyFlag,
       c.Tariff AS Cost, c.RowPK AS LineKey, c.Rebate AS Cut, c.StatusDoBack AS BackFlag,
       c.StatusDoDescription AS Clerk, c.ShadeRef AS ShadeNo, 'x'::text AS Spare
FROM FTR.FactorSellColor c;

CREATE VIEW FTR.FactorSellServiceList AS
SELECT s.Fee AS Amount, s.ShadeLine AS RowIDColor, s.TreatmentRef AS Ref, s.InvoiceKey AS FactorID,
       s.TreatmentTitle AS Treatment, s.TreatmentNo AS Seq
FROM FTR.ItemTreatment s;

CREATE VIEW FTR.FactorSellPaymentsGeneral AS
SELECT SUM(p.PaidAmount) AS Paid, f.FactorSum, f.FactorOff AS Off, f.FactorID
FROM FTR.FactorSell f JOIN FTR.CashReceipt p ON p.InvoiceKey = f.FactorID
GROUP BY f.FactorID, f.FactorSum, f.FactorOff;

CREATE TABLE sms.RequestSendSMS (
    Priority integer NOT NULL DEFAULT 5,
    Receiver varchar(20) NOT NULL DEFAULT '',
    Body     text NOT NULL DEFAULT '',
    QueuedOn varchar(10) NOT NULL DEFAULT '',
    QueuedAt varchar(15) NOT NULL DEFAULT '',
    FactorID varchar(10) NOT NULL DEFAULT '',
    SMSRowID bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Sent     integer NOT NULL DEFAULT 0
);
CREATE INDEX ixRequestFactor ON sms.RequestSendSMS (FactorID);

CREATE TABLE sms.SMSBox (
    Channel varchar(10) NOT NULL DEFAULT 'sms',
    Subject varchar(10) NOT NULL DEFAULT '',
    Topic   varchar(50) NOT NULL DEFAULT '',
    Phone   varchar(20) NOT NULL DEFAULT '',
    ID      bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Opened  integer NOT NULL DEFAULT 0
);

CREATE TABLE Setting.BasicSetting (
    Slogan       text NOT NULL DEFAULT '',
    ModelNumber  smallint NOT NULL DEFAULT 0,
    PhoneNumbers varchar(200) NOT NULL DEFAULT '',
    BusName      varchar(200) NOT NULL DEFAULT '',
    SettingNo    integer PRIMARY KEY
);

CREATE TABLE Setting.Factor (
    SettingNo   integer PRIMARY KEY,
    PaperSize   varchar(5) NOT NULL DEFAULT 'A5',
    PrintNumber boolean NOT NULL DEFAULT false
);

CREATE TABLE Setting.SMSIDCaller (
    SMSTextDetailFlag integer NOT NULL DEFAULT 0,
    LineNumber        varchar(20) NOT NULL DEFAULT '',
    SMSText           text NOT NULL DEFAULT '',
    SettingNo         integer PRIMARY KEY
);

CREATE TABLE velmora.Client (
    "PieceKey" bigint NOT NULL DEFAULT 0,
    "IsReady"  integer NOT NULL DEFAULT 0,
    "IsBack"   integer NOT NULL DEFAULT 0,
    "Memo"     text NOT NULL DEFAULT '',
    Station    varchar(20) NOT NULL DEFAULT '',
    RowID      bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Stamp      timestamp NOT NULL DEFAULT localtimestamp
);
