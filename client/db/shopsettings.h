#pragma once
#include <QString>
#include <optional>

namespace shopdb {

class ShopConnection;

/// Reads one value from a settings table (or any table or view):
/// "Select * From <table>", with "Where <filterColumn> = value" when the
/// filter value is not empty, or "... Like '%value%'" with likeFlag. The
/// result is the named column of the first row as text, "0" when no row
/// matches, and nullopt when the statement fails (then *error says why).
/// table, column and filterColumn are names written in the program, not
/// user input; anything but [schema.]name made of letters, digits and '_'
/// is refused.
std::optional<QString> ReadSetting(ShopConnection &db, const QString &table,
                                   const QString &column, const QString &filterColumn = {},
                                   const QString &filterValue = {}, bool likeFlag = false,
                                   QString *error = nullptr);

/// Reads text the way the shop's programs turn it into true or false: any
/// non-zero number and "True" are true, "0" and "False" false (case and
/// surrounding blanks do not matter); anything else is nullopt.
std::optional<bool> textToBoolean(const QString &text);

/// Reads text as a 16-bit integer (surrounding blanks allowed); nullopt
/// when it is not one.
std::optional<qint16> textToInt16(const QString &text);

/// The shop settings read once at start and kept for the program's life.
struct ShopSettings {
    QString BusName;       ///< shop name for the title label
    QString PhoneNumbers;  ///< shop phones for the labels
    bool PrintNumber = false;
    qint16 ModelNumber = 0;
};

/// Fills the shop settings from Setting.BasicSetting and Setting.Factor.
/// A missing row reads as "0" (name "0", false, 0); a read that fails
/// leaves that setting empty, false or 0, and the others are still read.
ShopSettings LoadShopSettings(ShopConnection &db);

} // namespace shopdb
