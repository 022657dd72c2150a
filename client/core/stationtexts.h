/*
 * Fixed captions, labels and notice texts of the station, kept as inline constants so each file
 * that includes this header uses the same single instance of each.
 */
#pragma once
#include <QString>

// The station's own texts, byte for byte as the shop's other programs and
// printed matter show them (Arabic yeh U+064A and Persian kaf U+06A9).
namespace station::texts {

inline const QString kFilterReadyCaption = QStringLiteral(u"البسه هاي آماده تحويل");
inline const QString kFilterNotReadyCaption = QStringLiteral(u"البسه هاي آماده نشده");
inline const QString kFilterAllCaption = QStringLiteral(u"کليه فاکتور ها");
// The run of spaces between the key name and the word belongs to the caption, so keep it when
// editing.
inline const QString kShowCaption = QStringLiteral(u"Enter   نمايش");
inline const QString kBarcodeCaption = QStringLiteral(u"وضعيت بارکد");
inline const QString kNumberLabel = QStringLiteral(u"F1 شماره فاکتور :");
inline const QString kDateLabel = QStringLiteral(u"F2   تاريخ :");
inline const QString kExitCaption = QStringLiteral(u"خروج");
inline const QString kPrintCaption = QStringLiteral(u"چاپ شماره");
inline const QString kAllItemsCaption = QStringLiteral(u"کليه اقلام");
inline const QString kReturnedCaption = QStringLiteral(u"برگشتي");
// The leading spaces belong to the label and set where it starts within the header line, so
// trimming would change the layout.
inline const QString kHeaderNumber = QStringLiteral(u"     شماره فاکتور : ");
inline const QString kHeaderDate = QStringLiteral(u"       تاريخ صدور : ");
// Together with kCountReady this supplies the text pieces of the readyCountText form shown in its
// declaration, spaces included.
inline const QString kCountOf = QStringLiteral(u" از ");
inline const QString kCountReady = QStringLiteral(u" آماده مي باشد. ");
// Labels for the order number, total and currency of the ready notice; their edge spaces separate
// them from the values.
inline const QString kNoticeNumber = QStringLiteral(u"شماره قبض : ");
inline const QString kNoticeTotal = QStringLiteral(u" جمع کل : ");
inline const QString kNoticeRial = QStringLiteral(u" ريال ");
// Column captions of the garment list.
inline const QString kColFactorNumber = QStringLiteral(u"شماره فاکتور");
inline const QString kColRowCode = QStringLiteral(u"کد رديف");
inline const QString kColDescriptions = QStringLiteral(u"توضيحات");
inline const QString kColServices = QStringLiteral(u"خدمات");
inline const QString kColColour = QStringLiteral(u"رنگ");
inline const QString kColColourRowKey = QStringLiteral(u"کد رديف رنگ");
inline const QString kColGarmentName = QStringLiteral(u"نام البسه");

} // namespace station::texts
