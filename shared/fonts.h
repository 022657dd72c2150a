#pragma once
#include <QString>

namespace shop {

/// Registers the Persian UI face (Vazirmatn, built into the program) and the
/// substitutes for the faces the shop's forms name: "Tahoma", "B Yekan",
/// "MS Sans Serif" and "Arial" -> Vazirmatn, "B Titr" -> Titr, each with
/// "Noto Sans Arabic" behind it. Without this Qt silently draws Arabic script
/// from DejaVu Sans. Safe to call more than once; needs a QGuiApplication.
void installShopFonts();

/// The family Vazirmatn registered under (empty when it could not load).
QString persianUiFamily();

} // namespace shop
