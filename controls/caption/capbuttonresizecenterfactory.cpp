/*
 * Makes this library create and register capButtonResize of the centred-caption build, its one
 * class.
 */
#include "capbuttonresizecenter.h"
#include "captionfactory.h"

SHOP_CAPTION_FACTORY(TyCapButtonResizeCenter::capButtonResize, "TyCapButtonResizeCenter::capButtonResize",
                     "Picture button with a centred caption, disabled and selected looks")
