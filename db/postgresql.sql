-- Shop database for PostgreSQL: schemas ftr, sms, setting and velmora
-- (unquoted names fold to lower case, so the programs' mixed-case names
-- reach them unchanged). Run on an empty database.
-- Each statement ends with ';' at the end of a line.

CREATE SCHEMA FTR;
CREATE SCHEMA sms;
CREATE SCHEMA Setting;
CREATE SCHEMA velmora;

-- One row per order. The column order is fixed: the cover label binds it.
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

-- One row per garment (a garment line of count 2 gives two rows).
CREATE TABLE FTR.FactorSellColor (
    RowPK               integer PRIMARY KEY,
    RowID               integer NOT NULL DEFAULT 0,
    ClothingID          integer NOT NULL DEFAULT 0,
    ClothingName        varchar(100) NOT NULL DEFAULT '',
    RowIDColor          integer NOT NULL DEFAULT 0,
    ColorID             integer NOT NULL DEFAULT 0,
    ColorName           varchar(50) NOT NULL DEFAULT '',
    Descriptions        text NOT NULL DEFAULT '',
    FactorNumber        varchar(7) NOT NULL DEFAULT '',
    FactorID            varchar(10) NOT NULL,
    Price               numeric(19,4) NOT NULL DEFAULT 0,
    Discount            numeric(19,4) NOT NULL DEFAULT 0,
    StatusDo            integer NOT NULL DEFAULT 0,
    StatusDoBack        integer NOT NULL DEFAULT 0,
    StatusDoDescription text NOT NULL DEFAULT '',
    DeliveryDate        varchar(10) NOT NULL DEFAULT ''
);

-- Services booked on a garment row, tied by FactorID and RowIDColor.
CREATE TABLE FTR.FactorSellService (
    RowPK       integer PRIMARY KEY,
    FactorID    varchar(10) NOT NULL,
    RowIDColor  integer NOT NULL,
    ServiceID   integer NOT NULL DEFAULT 0,
    ServiceName varchar(100) NOT NULL DEFAULT '',
    Price       numeric(19,4) NOT NULL DEFAULT 0
);

-- Payments taken on an order; an order without payments has no totals row.
CREATE TABLE FTR.FactorSellPayment (
    RowPK    integer PRIMARY KEY,
    FactorID varchar(10) NOT NULL,
    PayDate  varchar(10) NOT NULL DEFAULT '',
    PayTime  varchar(15) NOT NULL DEFAULT '',
    Amount   numeric(19,4) NOT NULL DEFAULT 0,
    PayType  integer NOT NULL DEFAULT 0
);

CREATE INDEX ixFactorSellDateIN ON FTR.FactorSell (DateIN);
CREATE INDEX ixFactorSellNumber ON FTR.FactorSell (FactorNumber, FactorID);
CREATE INDEX ixFactorSellColorFactor ON FTR.FactorSellColor (FactorID, StatusDo);
CREATE INDEX ixFactorSellColorStatus ON FTR.FactorSellColor (StatusDo, FactorID);
CREATE INDEX ixFactorSellServiceRow ON FTR.FactorSellService (FactorID, RowIDColor);
CREATE INDEX ixFactorSellPaymentFactor ON FTR.FactorSellPayment (FactorID);

-- The order header: the columns of FactorSell in their order, then counts.
CREATE VIEW FTR.FactorSells AS
SELECT f.FactorID, f.FactorNumber, f.FactorYear, f.DateIN, f.TimeIN, f.DateOut, f.TimeOuts,
       f.CustomerID, f.CustomerName, f.CustomerPhone, f.CustomerAddress, f.FactorItem,
       f.FactorSum, f.FactorOff, f.Descriptions, f.Clothings, f.AccountID, f.StatusOut,
       f.StatusDo, f.Prints, f.OWOFish,
       (SELECT COUNT(*) FROM FTR.FactorSellColor c WHERE c.FactorID = f.FactorID) AS ClothingCount,
       (SELECT COUNT(*) FROM FTR.FactorSellColor c WHERE c.FactorID = f.FactorID AND c.StatusDo = 1) AS ReadyCount
FROM FTR.FactorSell f;

-- One row per garment row (orders without garments appear once, StatusDo NULL).
CREATE VIEW FTR.FactorListClient AS
SELECT f.FactorNumber, c.StatusDo, f.DateIN, f.FactorID, c.RowPK, c.StatusDoBack
FROM FTR.FactorSell f LEFT JOIN FTR.FactorSellColor c ON c.FactorID = f.FactorID;

CREATE VIEW FTR.FactorSellDetailColorShow AS
SELECT c.FactorNumber, c.RowID, c.ClothingID, c.ClothingName, c.RowIDColor, c.ColorID,
       c.ColorName, c.Descriptions, c.FactorID, c.Price, c.Discount, c.StatusDo,
       c.DeliveryDate, c.RowPK, c.Price - c.Discount AS PriceNet, c.StatusDoBack,
       c.StatusDoDescription
FROM FTR.FactorSellColor c;

CREATE VIEW FTR.FactorSellServiceList AS
SELECT s.RowPK, s.FactorID, s.RowIDColor, s.ServiceID, s.ServiceName, s.Price
FROM FTR.FactorSellService s;

CREATE VIEW FTR.FactorSellPaymentsGeneral AS
SELECT f.FactorID, f.FactorSum, f.FactorOff, SUM(p.Amount) AS PaySum,
       f.FactorSum - f.FactorOff - SUM(p.Amount) AS Remain
FROM FTR.FactorSell f JOIN FTR.FactorSellPayment p ON p.FactorID = f.FactorID
GROUP BY f.FactorID, f.FactorSum, f.FactorOff;

-- Text messages for the outside sender. The station appends rows by ordinal.
CREATE TABLE sms.RequestSendSMS (
    SMSRowID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    Mobile   varchar(20) NOT NULL DEFAULT '',
    SMSText  text NOT NULL DEFAULT '',
    DateSend varchar(10) NOT NULL DEFAULT '',
    TimeSend varchar(15) NOT NULL DEFAULT '',
    FactorID varchar(10) NOT NULL DEFAULT '',
    Status   integer NOT NULL DEFAULT 0
);
CREATE INDEX ixRequestSendSMSFactor ON sms.RequestSendSMS (FactorID);

CREATE TABLE sms.SMSBox (
    ID       integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    FactorID varchar(10) NOT NULL DEFAULT '',
    Title    varchar(50) NOT NULL DEFAULT '',
    Mobile   varchar(20) NOT NULL DEFAULT '',
    Seen     integer NOT NULL DEFAULT 0
);

-- Shop settings, one row per table.
CREATE TABLE Setting.BasicSetting (
    ID           integer PRIMARY KEY,
    BusName      varchar(200) NOT NULL DEFAULT '',
    PhoneNumbers varchar(200) NOT NULL DEFAULT '',
    ModelNumber  smallint NOT NULL DEFAULT 0,
    Address      text NOT NULL DEFAULT ''
);

CREATE TABLE Setting.Factor (
    ID           integer PRIMARY KEY,
    PrintNumber  boolean NOT NULL DEFAULT false,
    FactorFooter text NOT NULL DEFAULT ''
);

CREATE TABLE Setting.SMSIDCaller (
    ID                integer PRIMARY KEY,
    SMSText           text NOT NULL DEFAULT '',
    SMSTextDetailFlag integer NOT NULL DEFAULT 0,
    SenderNumber      varchar(20) NOT NULL DEFAULT ''
);

-- Log of status changes made at the counter (row key, flags, note first).
CREATE TABLE velmora.Client (
    RowPK               integer NOT NULL DEFAULT 0,
    StatusDo            integer NOT NULL DEFAULT 0,
    StatusDoBack        integer NOT NULL DEFAULT 0,
    StatusDoDescription text NOT NULL DEFAULT '',
    RowID               integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,
    LogTime             timestamp NOT NULL DEFAULT localtimestamp
);
