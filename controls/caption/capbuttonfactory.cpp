/*
 * Registers capButton with the caption factory under its name and description.
 */
#include "capbutton.h"
#include "captionfactory.h"

SHOP_CAPTION_FACTORY(TyCapButton::capButton, "TyCapButton::capButton", "Picture button as wide as its caption")
