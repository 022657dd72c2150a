/*
 * Makes a picture button whose right-aligned caption and pictures follow its width: followResize
 * moves each of the four rects to left 0 and sets each to the kept surface's width.
 */
#include "capbuttonresize.h"

namespace TyCapButtonResize {

capButtonResize::capButtonResize(QWidget *parent)
    : CaptionButton(parent)
{
    m_lblCaption.alignment = Qt::AlignRight;
    m_lblCaption.font = shop::caption::designFont();
    finishConstruction();
}

capButtonResize::~capButtonResize() = default;

void capButtonResize::followResize()
{
    const double w = keptSurface().width();
    for (QRectF *r : {&m_lblCaption.rect, &m_imgButton.rect, &m_imgUp.rect, &m_imgDown.rect}) {
        r->moveLeft(0);
        r->setWidth(w);
    }
}

} // namespace TyCapButtonResize
