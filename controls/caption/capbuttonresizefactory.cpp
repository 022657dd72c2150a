/*
 * Gives the TyCapButtonResize library its class table and C entry points for capButtonResize.
 */
#include "capbuttonresize.h"
#include "captionfactory.h"

SHOP_CAPTION_FACTORY(TyCapButtonResize::capButtonResize, "TyCapButtonResize::capButtonResize",
                     "Picture button whose caption and pictures follow its width")
