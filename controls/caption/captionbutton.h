#pragma once
#include "capbuttonbase_export.h"
#include "captionparts.h"
#include "shared/colorvalue.h"

#include <QImage>
#include <QPixmap>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

namespace shop {
class PropertyBag;
class PropValue;
}

namespace shop::caption {

/// What the three caption picture buttons (capButton, capButtonResize and
/// capButtonResizeCenter) have in common: a face picture that follows the
/// left button (up at rest, down while held), a caption over it, the press
/// events, the settings every build saves and the windowless parts.
///
/// The builds differ in their layout and in what they add; each is its own
/// class in its own library and reports its own identity (ProgID, class id)
/// through its meta-object. This class is not created on its own.
class CAPBUTTONBASE_EXPORT CaptionButton : public QWidget
{
    Q_OBJECT

public:
    ~CaptionButton() override;

    QImage downPicture() const { return m_imgDown.picture; }
    void setDownPicture(const QImage &picture);
    QImage upPicture() const { return m_imgUp.picture; }
    void setUpPicture(const QImage &picture);
    /// A form's <pixmap> reaches these through code that uic generates.
    void setDownPicture(const QPixmap &picture) { setDownPicture(picture.toImage()); }
    void setUpPicture(const QPixmap &picture) { setUpPicture(picture.toImage()); }
    QString caption() const { return m_lblCaption.text; }
    virtual void setCaption(const QString &text);
    QString fontName() const { return m_lblCaption.font.family(); }
    void setFontName(const QString &faceName);
    shop::ColorValue foreColor() const { return m_lblCaption.foreColor; }
    void setForeColor(shop::ColorValue color);

    /// Forms name the caption's face in the property "Font", so code that
    /// uic generates calls setFont() with the face name: that one is the
    /// caption's. QWidget's own setFont(QFont) stays as it is.
    using QWidget::setFont;
    void setFont(const QString &faceName) { setFontName(faceName); }

    /// Saved settings, in the fixed order and with the defaults hosts rely on.
    void writeProperties(shop::PropertyBag &bag) const;
    /// Applies saved settings; stops at the first key whose value cannot be
    /// used, keeps what was applied before it and says which key in *error.
    bool readProperties(const shop::PropertyBag &bag, QString *error = nullptr);

    /// The same two as text (the property bag's text form), for hosts that
    /// reach the control through its meta-object only.
    Q_INVOKABLE QString saveSettings() const;
    Q_INVOKABLE bool loadSettings(const QString &text);
    Q_INVOKABLE QString lastLoadError() const { return m_loadError; }

    /// The windowless constituents, top of the stack first, and what each
    /// holds now (geometry in twips). "surface" describes the control itself.
    Q_INVOKABLE QStringList constituentNames() const;
    Q_INVOKABLE QVariantMap constituent(const QString &name) const;

    /// The surface size in twips as the control keeps it.
    QSizeF surfaceSize() const;
    Q_INVOKABLE void setSurfaceSize(double widthTwips, double heightTwips);

    QSize sizeHint() const override;

Q_SIGNALS:
    void Click();
    void HoldOn();
    void HoldOff();
    /// Button: 1 left, 2 right, 4 middle; a handler may change it.
    void MouseDown(qint16 *Button);
    /// A setting the host stores has changed (the name of the property).
    void propertyChanged(const QString &name);

protected:
    explicit CaptionButton(QWidget *parent);

    /// Sets the surface to its design size; the builds call it last in their
    /// constructors, once their parts are placed.
    void finishConstruction();

    /// The caption labels, the main one first: they share face, size and the
    /// drop while the button is held.
    virtual QList<LabelPart *> captionLabels() { return {&m_lblCaption}; }
    /// The windowless labels and images, each top of the stack first; the
    /// labels lie above the images.
    virtual QList<const LabelPart *> labelParts() const { return {&m_lblCaption}; }
    virtual QList<const ImagePart *> imageParts() const { return {&m_imgDown, &m_imgUp, &m_imgButton}; }
    /// Places the parts after the surface changed size.
    virtual void followResize() {}
    /// Puts a loaded caption on the labels (no width adjustment: that
    /// belongs to the property).
    virtual void applyLoadedCaption(const QString &text);

    /// What a build saves after "Font" and at the end, and reads there.
    virtual void writeAfterFont(shop::PropertyBag &) const {}
    virtual void writeExtras(shop::PropertyBag &) const {}
    virtual bool readAfterFont(const shop::PropertyBag &) { return true; }
    virtual bool readExtras(const shop::PropertyBag &) { return true; }

    /// Records why a load stopped (the key and the kind it found); returns false.
    bool failLoad(const QString &key, const shop::PropValue &value);
    bool readPicture(const shop::PropertyBag &bag, const QString &key, const QImage &held, QImage *out);

    void applySurfaceSize(const QSizeF &twipsSize);
    void centreCaptionsVertically();
    /// The surface exactly as kept, without a look at the widget's pixels.
    const QSizeF &keptSurface() const { return m_surface; }

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    LabelPart m_lblCaption;
    ImagePart m_imgDown;
    ImagePart m_imgUp;
    ImagePart m_imgButton;

private:
    void endHeldLook();
    void cancelPress();
    bool partHandlesMouse(const QPointF &twipsPoint) const;
    const LabelPart *labelPart(const QString &name) const;

    QSizeF m_surface;             ///< twips; kept exactly, the widget follows in pixels
    bool m_pressActive = false;   ///< a press began on the face or the caption
    QString m_loadError;
};

/// The surface every build starts with, in twips.
inline constexpr double kSurfaceWidth = 3180;
inline constexpr double kSurfaceHeight = 825;

/// The face and size the builds with their own caption font were laid out in.
CAPBUTTONBASE_EXPORT QFont designFont();

} // namespace shop::caption
