-- Shop database for Microsoft SQL Server (T-SQL), for a new installation
-- or a test server; the shop's main application owns the real one.
-- Run in an empty database, with sqlcmd or with the shopdb tool.
-- Each statement ends with ';' at the end of a line and a GO line.

CREATE SCHEMA FTR;
GO
CREATE SCHEMA sms;
GO
CREATE SCHEMA Setting;
GO
CREATE SCHEMA velmora;
GO

-- One row per order. The column order is fixed: the cover label binds it.
CREATE TABLE FTR.FactorSell (
    FactorID        nvarchar(10) NOT NULL PRIMARY KEY,
    FactorNumber    nvarchar(7) NOT NULL,
    FactorYear      nvarchar(3) NOT NULL DEFAULT '',
    DateIN          nvarchar(10) NOT NULL DEFAULT '',
    TimeIN          nvarchar(15) NOT NULL DEFAULT '',
    DateOut         nvarchar(10) NOT NULL DEFAULT '',
    TimeOuts        nvarchar(15) NOT NULL DEFAULT '',
    CustomerID      int NOT NULL DEFAULT 0,
    CustomerName    nvarchar(100) NOT NULL DEFAULT '',
    CustomerPhone   nvarchar(100) NOT NULL DEFAULT '',
    CustomerAddress nvarchar(max) NOT NULL DEFAULT '',
    FactorItem      nvarchar(100) NOT NULL DEFAULT '',
    FactorSum       money NOT NULL DEFAULT 0,
    FactorOff       money NOT NULL DEFAULT 0,
    Descriptions    nvarchar(max) NOT NULL DEFAULT '',
    Clothings       nvarchar(max) NOT NULL DEFAULT '',
    AccountID       int NOT NULL DEFAULT 0,
    StatusOut       int NOT NULL DEFAULT 0,
    StatusDo        int NOT NULL DEFAULT 0,
    Prints          int NOT NULL DEFAULT 0,
    OWOFish         int NOT NULL DEFAULT 0
);
GO

-- One row per garment (a garment line of count 2 gives two rows).
CREATE TABLE FTR.FactorSellColor (
    RowPK               int PRIMARY KEY,
    RowID               int NOT NULL DEFAULT 0,
    ClothingID          int NOT NULL DEFAULT 0,
    ClothingName        nvarchar(100) NOT NULL DEFAULT '',
    RowIDColor          int NOT NULL DEFAULT 0,
    ColorID             int NOT NULL DEFAULT 0,
    ColorName           nvarchar(50) NOT NULL DEFAULT '',
    Descriptions        nvarchar(max) NOT NULL DEFAULT '',
    FactorNumber        nvarchar(7) NOT NULL DEFAULT '',
    FactorID            nvarchar(10) NOT NULL,
    Price               money NOT NULL DEFAULT 0,
    Discount            money NOT NULL DEFAULT 0,
    StatusDo            int NOT NULL DEFAULT 0,
    StatusDoBack        int NOT NULL DEFAULT 0,
    StatusDoDescription nvarchar(max) NOT NULL DEFAULT '',
    DeliveryDate        nvarchar(10) NOT NULL DEFAULT ''
);
GO

-- Services booked on a garment row, tied by FactorID and RowIDColor.
CREATE TABLE FTR.FactorSellService (
    RowPK       int PRIMARY KEY,
    FactorID    nvarchar(10) NOT NULL,
    RowIDColor  int NOT NULL,
    ServiceID   int NOT NULL DEFAULT 0,
    ServiceName nvarchar(100) NOT NULL DEFAULT '',
    Price       money NOT NULL DEFAULT 0
);
GO

-- Payments taken on an order; an order without payments has no totals row.
CREATE TABLE FTR.FactorSellPayment (
    RowPK    int PRIMARY KEY,
    FactorID nvarchar(10) NOT NULL,
    PayDate  nvarchar(10) NOT NULL DEFAULT '',
    PayTime  nvarchar(15) NOT NULL DEFAULT '',
    Amount   money NOT NULL DEFAULT 0,
    PayType  int NOT NULL DEFAULT 0
);
GO

CREATE INDEX ixFactorSellDateIN ON FTR.FactorSell (DateIN);
GO
CREATE INDEX ixFactorSellNumber ON FTR.FactorSell (FactorNumber, FactorID);
GO
CREATE INDEX ixFactorSellColorFactor ON FTR.FactorSellColor (FactorID, StatusDo);
GO
CREATE INDEX ixFactorSellColorStatus ON FTR.FactorSellColor (StatusDo, FactorID);
GO
CREATE INDEX ixFactorSellServiceRow ON FTR.FactorSellService (FactorID, RowIDColor);
GO
CREATE INDEX ixFactorSellPaymentFactor ON FTR.FactorSellPayment (FactorID);
GO

-- The order header: the columns of FactorSell in their order, then counts.
CREATE VIEW FTR.FactorSells AS
SELECT f.FactorID, f.FactorNumber, f.FactorYear, f.DateIN, f.TimeIN, f.DateOut, f.TimeOuts,
       f.CustomerID, f.CustomerName, f.CustomerPhone, f.CustomerAddress, f.FactorItem,
       f.FactorSum, f.FactorOff, f.Descriptions, f.Clothings, f.AccountID, f.StatusOut,
       f.StatusDo, f.Prints, f.OWOFish,
       (SELECT COUNT(*) FROM FTR.FactorSellColor c WHERE c.FactorID = f.FactorID) AS ClothingCount,
       (SELECT COUNT(*) FROM FTR.FactorSellColor c WHERE c.FactorID = f.FactorID AND c.StatusDo = 1) AS ReadyCount
FROM FTR.FactorSell f;
GO

-- One row per garment row (orders without garments appear once, StatusDo NULL).
CREATE VIEW FTR.FactorListClient AS
SELECT f.FactorNumber, c.StatusDo, f.DateIN, f.FactorID, c.RowPK, c.StatusDoBack
FROM FTR.FactorSell f LEFT JOIN FTR.FactorSellColor c ON c.FactorID = f.FactorID;
GO

CREATE VIEW FTR.FactorSellDetailColorShow AS
SELECT c.FactorNumber, c.RowID, c.ClothingID, c.ClothingName, c.RowIDColor, c.ColorID,
       c.ColorName, c.Descriptions, c.FactorID, c.Price, c.Discount, c.StatusDo,
       c.DeliveryDate, c.RowPK, c.Price - c.Discount AS PriceNet, c.StatusDoBack,
       c.StatusDoDescription
FROM FTR.FactorSellColor c;
GO

CREATE VIEW FTR.FactorSellServiceList AS
SELECT s.RowPK, s.FactorID, s.RowIDColor, s.ServiceID, s.ServiceName, s.Price
FROM FTR.FactorSellService s;
GO

CREATE VIEW FTR.FactorSellPaymentsGeneral AS
SELECT f.FactorID, f.FactorSum, f.FactorOff, SUM(p.Amount) AS PaySum,
       f.FactorSum - f.FactorOff - SUM(p.Amount) AS Remain
FROM FTR.FactorSell f JOIN FTR.FactorSellPayment p ON p.FactorID = f.FactorID
GROUP BY f.FactorID, f.FactorSum, f.FactorOff;
GO

-- Text messages for the outside sender. The station appends rows by ordinal.
CREATE TABLE sms.RequestSendSMS (
    SMSRowID int IDENTITY(1,1) PRIMARY KEY,
    Mobile   nvarchar(20) NOT NULL DEFAULT '',
    SMSText  nvarchar(max) NOT NULL DEFAULT '',
    DateSend nvarchar(10) NOT NULL DEFAULT '',
    TimeSend nvarchar(15) NOT NULL DEFAULT '',
    FactorID nvarchar(10) NOT NULL DEFAULT '',
    Status   int NOT NULL DEFAULT 0
);
GO
CREATE INDEX ixRequestSendSMSFactor ON sms.RequestSendSMS (FactorID);
GO

CREATE TABLE sms.SMSBox (
    ID       int IDENTITY(1,1) PRIMARY KEY,
    FactorID nvarchar(10) NOT NULL DEFAULT '',
    Title    nvarchar(50) NOT NULL DEFAULT '',
    Mobile   nvarchar(20) NOT NULL DEFAULT '',
    Seen     int NOT NULL DEFAULT 0
);
GO

-- Shop settings, one row per table.
CREATE TABLE Setting.BasicSetting (
    ID           int PRIMARY KEY,
    BusName      nvarchar(200) NOT NULL DEFAULT '',
    PhoneNumbers nvarchar(200) NOT NULL DEFAULT '',
    ModelNumber  smallint NOT NULL DEFAULT 0,
    Address      nvarchar(max) NOT NULL DEFAULT ''
);
GO

CREATE TABLE Setting.Factor (
    ID           int PRIMARY KEY,
    PrintNumber  bit NOT NULL DEFAULT 0,
    FactorFooter nvarchar(max) NOT NULL DEFAULT ''
);
GO

CREATE TABLE Setting.SMSIDCaller (
    ID                int PRIMARY KEY,
    SMSText           nvarchar(max) NOT NULL DEFAULT '',
    SMSTextDetailFlag int NOT NULL DEFAULT 0,
    SenderNumber      nvarchar(20) NOT NULL DEFAULT ''
);
GO

-- Log of status changes made at the counter (row key, flags, note first).
CREATE TABLE velmora.Client (
    RowPK               int NOT NULL DEFAULT 0,
    StatusDo            int NOT NULL DEFAULT 0,
    StatusDoBack        int NOT NULL DEFAULT 0,
    StatusDoDescription nvarchar(max) NOT NULL DEFAULT '',
    RowID               int IDENTITY(1,1) PRIMARY KEY,
    LogTime             datetime NOT NULL DEFAULT GETDATE()
);
GO
