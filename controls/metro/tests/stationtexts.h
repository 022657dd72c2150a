// Captions of the station's buttons, copied from the shop's own texts.
#pragma once
#include <QString>

inline const QString kExit = QStringLiteral("خروج");
inline const QString kPrintNumber = QStringLiteral("چاپ شماره");
inline const QString kAllItems = QStringLiteral("کليه اقلام");
inline const QString kReturned = QStringLiteral("برگشتي");
inline const QString kShow = QStringLiteral("Enter   نمايش");
