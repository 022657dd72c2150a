/*
 * Makes a picture button that sizes itself to its caption. The caption label uses the button's own
 * font and auto-sizes. setCaption lets the base class store the text, then sets the button's width
 * to the caption width plus 300 and gives all three pictures that width.
 */
#include "capbutton.h"

namespace TyCapButton {

namespace {
constexpr double kCaptionLeftAfterCaption = 50;
constexpr double kCaptionMargin = 300;      // button width = caption width + this
} // namespace

capButton::capButton(QWidget *parent)
    : CaptionButton(parent)
{
    m_lblCaption.alignment = Qt::AlignHCenter;
    m_lblCaption.autoSize = true;
    m_lblCaption.font = font();
    m_lblCaption.fitIfAutoSize();
    finishConstruction();
}

capButton::~capButton() = default;

void capButton::setCaption(const QString &text)
{
    CaptionButton::setCaption(text);
    // This build grows or shrinks to its caption.
    m_lblCaption.rect.moveLeft(kCaptionLeftAfterCaption);
    // For example, a caption 900 wide gives a button 1200 wide.
    const double w = m_lblCaption.rect.width() + kCaptionMargin;
    applySurfaceSize(QSizeF(w, surfaceSize().height()));
    m_imgButton.rect.setWidth(w);
    m_imgUp.rect.setWidth(w);
    m_imgDown.rect.setWidth(w);
    update();
}

} // namespace TyCapButton
