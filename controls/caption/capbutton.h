#pragma once
// The caption picture button. This one header and its source make three
// libraries; the build options choose which:
//   (none)                                     capButton
//   CAPTION_FOLLOWS_RESIZE                     capButtonResize
//   CAPTION_FOLLOWS_RESIZE + CAPTION_CENTERED  capButtonResizeCenter
// Each build keeps its class in its own namespace (named after its type
// library) so that two builds never clash in one host.

#include "captionparts.h"
#include "shared/bool16.h"
#include "shared/colorvalue.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>

namespace shop {
class PropertyBag;
}

#if defined(CAPTION_CENTERED)
#define CAPTION_NAMESPACE TyCapButtonResizeCenter
#define CAPTION_CLASS capButtonResize
#elif defined(CAPTION_FOLLOWS_RESIZE)
#define CAPTION_NAMESPACE TyCapButtonResize
#define CAPTION_CLASS capButtonResize
#else
#define CAPTION_NAMESPACE TyCapButton
#define CAPTION_CLASS capButton
#endif

namespace CAPTION_NAMESPACE {

class CAPTION_CLASS : public QWidget
{
    Q_OBJECT
#if defined(CAPTION_CENTERED)
    Q_CLASSINFO("ProgID", "TyCapButtonResizeCenter.capButtonResize")
    Q_CLASSINFO("ClassID", "{F82DC56F-98B4-49D7-85BB-96FBB3EE4DF0}")
    Q_CLASSINFO("InterfaceID", "{6FBAF8FD-F2EA-4B56-9C75-F4B74FC43069}")
    Q_CLASSINFO("EventsID", "{EA45504C-8311-42CF-A3B0-3787482B9031}")
    // Interface order of this build.
    Q_PROPERTY(QImage EnaPicture READ enaPicture WRITE setEnaPicture)
    Q_PROPERTY(QImage DownPicture READ downPicture WRITE setDownPicture)
    Q_PROPERTY(QImage UpPicture READ upPicture WRITE setUpPicture)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(QString Font READ fontName WRITE setFontName)
    Q_PROPERTY(QString FontSize READ fontSize WRITE setFontSize)
    Q_PROPERTY(quint32 ForeColor READ foreColor WRITE setForeColor)
    Q_PROPERTY(qint16 Selected READ selected WRITE setSelected)
    Q_PROPERTY(qint16 Enabled READ enabledValue WRITE setEnabledValue)
    Q_PROPERTY(QString FontColor MEMBER FontColor)
    Q_PROPERTY(qint16 iSelected MEMBER iSelected)
#else
#if defined(CAPTION_FOLLOWS_RESIZE)
    Q_CLASSINFO("ProgID", "TyCapButtonResize.capButtonResize")
    Q_CLASSINFO("ClassID", "{C1056927-A5C2-487D-A6FE-E0C7C69D3B9A}")
    Q_CLASSINFO("InterfaceID", "{0633C139-753B-4D45-B46D-E963DB1DA72A}")
    Q_CLASSINFO("EventsID", "{5C11E802-8FAC-459D-A531-E049C793592B}")
#else
    Q_CLASSINFO("ProgID", "TyCapButton.capButton")
    Q_CLASSINFO("ClassID", "{9E4B748A-81FD-48B4-AEC1-F0D5B84EADBB}")
    Q_CLASSINFO("InterfaceID", "{E4F67613-CD1C-4C25-B42A-180E39F96DFC}")
    Q_CLASSINFO("EventsID", "{23928A6D-46D7-4D09-AC7F-D59A39969F96}")
#endif
    Q_PROPERTY(QImage DownPicture READ downPicture WRITE setDownPicture)
    Q_PROPERTY(QImage UpPicture READ upPicture WRITE setUpPicture)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(QString Font READ fontName WRITE setFontName)
    Q_PROPERTY(quint32 ForeColor READ foreColor WRITE setForeColor)
#endif

public:
    explicit CAPTION_CLASS(QWidget *parent = nullptr);
    ~CAPTION_CLASS() override;

    QImage downPicture() const { return m_imgDown.picture; }
    void setDownPicture(const QImage &picture);
    QImage upPicture() const { return m_imgUp.picture; }
    void setUpPicture(const QImage &picture);
    QString caption() const { return m_lblCaption.text; }
    void setCaption(const QString &text);
    QString fontName() const { return m_lblCaption.font.family(); }
    void setFontName(const QString &faceName);
    shop::ColorValue foreColor() const { return m_lblCaption.foreColor; }
    void setForeColor(shop::ColorValue color);

#if defined(CAPTION_CENTERED)
    QImage enaPicture() const { return m_imgEnabled.picture; }
    void setEnaPicture(const QImage &picture);
    QString fontSize() const;
    void setFontSize(const QString &pointsText);
    shop::Bool16 selected() const { return iSelected; }
    void setSelected(shop::Bool16 value);
    shop::Bool16 enabledValue() const { return shop::toBool16(!m_imgEnabled.visible); }
    void setEnabledValue(shop::Bool16 value);

    /// Public fields of the interface.
    QString FontColor;              ///< kept for hosts that set it; it changes nothing and is not saved
    shop::Bool16 iSelected = shop::kFalse16;
#endif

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
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
#if defined(CAPTION_CENTERED)
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
#endif

private:
    void applySurfaceSize(const QSizeF &twipsSize);
    void followResize();
    void centreCaptionsVertically();
    void endHeldLook();
    void cancelPress();
    void setCaptionText(shop::caption::LabelPart &label, const QString &text);
    bool partHandlesMouse(const QPointF &twipsPoint) const;
    const shop::caption::ImagePart *imagePart(const QString &name) const;
    const shop::caption::LabelPart *labelPart(const QString &name) const;

    shop::caption::LabelPart m_lblCaption;
    shop::caption::ImagePart m_imgDown;
    shop::caption::ImagePart m_imgUp;
    shop::caption::ImagePart m_imgButton;
#if defined(CAPTION_CENTERED)
    shop::caption::LabelPart m_lblVis;
    shop::caption::ImagePart m_imgEnabled;
#endif
    QSizeF m_surface;             ///< twips; kept exactly, the widget follows in pixels
    bool m_pressActive = false;   ///< a press began on the face or the caption
    QString m_loadError;
};

} // namespace CAPTION_NAMESPACE
