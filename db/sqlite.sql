-- Shop database for the embedded SQLite backend.
-- Run on a connection that has FTR.db, sms.db, Setting.db and velmora.db
-- attached under the names FTR, sms, Setting and velmora. Views name their
-- tables without a schema: SQLite resolves them inside the view's own file,
-- so each file still opens on its own.
-- Each statement ends with ';' at the end of a line.

-- One row per order. The column order is fixed: the cover label binds it.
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

-- One row per garment (a garment line of count 2 gives two rows).
CREATE TABLE FTR.FactorSellColor (
    RowPK               INTEGER PRIMARY KEY,
    RowID               INTEGER NOT NULL DEFAULT 0,
    ClothingID          INTEGER NOT NULL DEFAULT 0,
    ClothingName        TEXT NOT NULL DEFAULT '',
    RowIDColor          INTEGER NOT NULL DEFAULT 0,
    ColorID             INTEGER NOT NULL DEFAULT 0,
    ColorName           TEXT NOT NULL DEFAULT '',
    Descriptions        TEXT NOT NULL DEFAULT '',
    FactorNumber        TEXT NOT NULL DEFAULT '',
    FactorID            TEXT NOT NULL,
    Price               NUMERIC(19,4) NOT NULL DEFAULT 0,
    Discount            NUMERIC(19,4) NOT NULL DEFAULT 0,
    StatusDo            INTEGER NOT NULL DEFAULT 0,
    StatusDoBack        INTEGER NOT NULL DEFAULT 0,
    StatusDoDescription TEXT NOT NULL DEFAULT '',
    DeliveryDate        TEXT NOT NULL DEFAULT ''
);

-- Services booked on a garment row, tied by FactorID and RowIDColor.
CREATE TABLE FTR.FactorSellService (
    RowPK       INTEGER PRIMARY KEY,
    FactorID    TEXT NOT NULL,
    RowIDColor  INTEGER NOT NULL,
    ServiceID   INTEGER NOT NULL DEFAULT 0,
    ServiceName TEXT NOT NULL DEFAULT '',
    Price       NUMERIC(19,4) NOT NULL DEFAULT 0
);

-- Payments taken on an order; an order without payments has no totals row.
CREATE TABLE FTR.FactorSellPayment (
    RowPK    INTEGER PRIMARY KEY,
    FactorID TEXT NOT NULL,
    PayDate  TEXT NOT NULL DEFAULT '',
    PayTime  TEXT NOT NULL DEFAULT '',
    Amount   NUMERIC(19,4) NOT NULL DEFAULT 0,
    PayType  INTEGER NOT NULL DEFAULT 0
);

CREATE INDEX FTR.ixFactorSellDateIN ON FactorSell (DateIN);
CREATE INDEX FTR.ixFactorSellNumber ON FactorSell (FactorNumber, FactorID);
CREATE INDEX FTR.ixFactorSellColorFactor ON FactorSellColor (FactorID, StatusDo);
CREATE INDEX FTR.ixFactorSellColorStatus ON FactorSellColor (StatusDo, FactorID);
CREATE INDEX FTR.ixFactorSellServiceRow ON FactorSellService (FactorID, RowIDColor);
CREATE INDEX FTR.ixFactorSellPaymentFactor ON FactorSellPayment (FactorID);

-- The order header: the columns of FactorSell in their order, then counts.
CREATE VIEW FTR.FactorSells AS
SELECT f.FactorID, f.FactorNumber, f.FactorYear, f.DateIN, f.TimeIN, f.DateOut, f.TimeOuts,
       f.CustomerID, f.CustomerName, f.CustomerPhone, f.CustomerAddress, f.FactorItem,
       f.FactorSum, f.FactorOff, f.Descriptions, f.Clothings, f.AccountID, f.StatusOut,
       f.StatusDo, f.Prints, f.OWOFish,
       (SELECT COUNT(*) FROM FactorSellColor c WHERE c.FactorID = f.FactorID) AS ClothingCount,
       (SELECT COUNT(*) FROM FactorSellColor c WHERE c.FactorID = f.FactorID AND c.StatusDo = 1) AS ReadyCount
FROM FactorSell f;

-- One row per garment row (orders without garments appear once, StatusDo NULL).
CREATE VIEW FTR.FactorListClient AS
SELECT f.FactorNumber, c.StatusDo, f.DateIN, f.FactorID, c.RowPK, c.StatusDoBack
FROM FactorSell f LEFT JOIN FactorSellColor c ON c.FactorID = f.FactorID;

CREATE VIEW FTR.FactorSellDetailColorShow AS
SELECT c.FactorNumber, c.RowID, c.ClothingID, c.ClothingName, c.RowIDColor, c.ColorID,
       c.ColorName, c.Descriptions, c.FactorID, c.Price, c.Discount, c.StatusDo,
       c.DeliveryDate, c.RowPK, c.Price - c.Discount AS PriceNet, c.StatusDoBack,
       c.StatusDoDescription
FROM FactorSellColor c;

CREATE VIEW FTR.FactorSellServiceList AS
SELECT s.RowPK, s.FactorID, s.RowIDColor, s.ServiceID, s.ServiceName, s.Price
FROM FactorSellService s;

CREATE VIEW FTR.FactorSellPaymentsGeneral AS
SELECT f.FactorID, f.FactorSum, f.FactorOff, SUM(p.Amount) AS PaySum,
       f.FactorSum - f.FactorOff - SUM(p.Amount) AS Remain
FROM FactorSell f JOIN FactorSellPayment p ON p.FactorID = f.FactorID
GROUP BY f.FactorID, f.FactorSum, f.FactorOff;

-- Text messages for the outside sender. The station appends rows by ordinal.
CREATE TABLE sms.RequestSendSMS (
    SMSRowID INTEGER PRIMARY KEY,
    Mobile   TEXT NOT NULL DEFAULT '',
    SMSText  TEXT NOT NULL DEFAULT '',
    DateSend TEXT NOT NULL DEFAULT '',
    TimeSend TEXT NOT NULL DEFAULT '',
    FactorID TEXT NOT NULL DEFAULT '',
    Status   INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX sms.ixRequestSendSMSFactor ON RequestSendSMS (FactorID);

CREATE TABLE sms.SMSBox (
    ID       INTEGER PRIMARY KEY,
    FactorID TEXT NOT NULL DEFAULT '',
    Title    TEXT NOT NULL DEFAULT '',
    Mobile   TEXT NOT NULL DEFAULT '',
    Seen     INTEGER NOT NULL DEFAULT 0
);

-- Shop settings, one row per table.
CREATE TABLE Setting.BasicSetting (
    ID           INTEGER PRIMARY KEY,
    BusName      TEXT NOT NULL DEFAULT '',
    PhoneNumbers TEXT NOT NULL DEFAULT '',
    ModelNumber  INTEGER NOT NULL DEFAULT 0,
    Address      TEXT NOT NULL DEFAULT ''
);

CREATE TABLE Setting.Factor (
    ID           INTEGER PRIMARY KEY,
    PrintNumber  INTEGER NOT NULL DEFAULT 0,
    FactorFooter TEXT NOT NULL DEFAULT ''
);

CREATE TABLE Setting.SMSIDCaller (
    ID                INTEGER PRIMARY KEY,
    SMSText           TEXT NOT NULL DEFAULT '',
    SMSTextDetailFlag INTEGER NOT NULL DEFAULT 0,
    SenderNumber      TEXT NOT NULL DEFAULT ''
);

-- Log of status changes made at the counter (row key, flags, note first).
CREATE TABLE velmora.Client (
    RowPK               INTEGER NOT NULL DEFAULT 0,
    StatusDo            INTEGER NOT NULL DEFAULT 0,
    StatusDoBack        INTEGER NOT NULL DEFAULT 0,
    StatusDoDescription TEXT NOT NULL DEFAULT '',
    RowID               INTEGER PRIMARY KEY,
    LogTime             TEXT NOT NULL DEFAULT (datetime('now', 'localtime'))
);
