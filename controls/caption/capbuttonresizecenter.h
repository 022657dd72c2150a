#pragma once
#include "capbuttonresizecenter_export.h"
#include "captionbutton.h"
#include "shared/bool16.h"

namespace TyCapButtonResizeCenter {

/// The picture button with a centred caption that follows its width, and
/// what the other two lack: a disabled layer (its own picture and a grey
/// caption), a selected look, a caption size, a bold caption while it has
/// the focus, and a click by the Space key.
class CAPBUTTONRESIZECENTER_EXPORT capButtonResize : public shop::caption::CaptionButton
{
    Q_OBJECT
    Q_CLASSINFO("ProgID", "TyCapButtonResizeCenter.capButtonResize")
    Q_CLASSINFO("ClassID", "{F82DC56F-98B4-49D7-85BB-96FBB3EE4DF0}")
    Q_CLASSINFO("InterfaceID", "{6FBAF8FD-F2EA-4B56-9C75-F4B74FC43069}")
    Q_CLASSINFO("EventsID", "{EA45504C-8311-42CF-A3B0-3787482B9031}")
    // Interface order of this class.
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

public:
    static constexpr const char *kProgId = "TyCapButtonResizeCenter.capButtonResize";
    static constexpr const char *kClassId = "{F82DC56F-98B4-49D7-85BB-96FBB3EE4DF0}";
    static constexpr const char *kTypeLibrary = "TyCapButtonResizeCenter";

    explicit capButtonResize(QWidget *parent = nullptr);
    ~capButtonResize() override;

    QImage enaPicture() const { return m_imgEnabled.picture; }
    void setEnaPicture(const QImage &picture);
    void setEnaPicture(const QPixmap &picture) { setEnaPicture(picture.toImage()); }
    /// Points as text in the user's locale ("9.75"); text that is no usable
    /// size changes nothing.
    QString fontSize() const;
    void setFontSize(const QString &pointsText);
    shop::Bool16 selected() const { return iSelected; }
    void setSelected(shop::Bool16 value);
    /// The control's own enabled state (the disabled layer), 0 or -1.
    shop::Bool16 enabledValue() const { return shop::toBool16(!m_imgEnabled.visible); }
    void setEnabledValue(shop::Bool16 value);

    /// The setters uic calls for this class's properties by their names:
    /// a form's "Enabled" (a number) is the control's own state, as when a
    /// host sets the property; setEnabled(bool) stays QWidget's.
    using QWidget::setEnabled;
    void setEnabled(int value) { setEnabledValue(shop::Bool16(value)); }
    void setFontColor(const QString &text) { FontColor = text; }
    void setISelected(shop::Bool16 value) { iSelected = value; }

    /// Public fields of the interface.
    QString FontColor;              ///< kept for hosts that set it; it changes nothing and is not saved
    shop::Bool16 iSelected = shop::kFalse16;

protected:
    QList<shop::caption::LabelPart *> captionLabels() override { return {&m_lblCaption, &m_lblVis}; }
    QList<const shop::caption::LabelPart *> labelParts() const override { return {&m_lblVis, &m_lblCaption}; }
    QList<const shop::caption::ImagePart *> imageParts() const override
    {
        return {&m_imgEnabled, &m_imgDown, &m_imgUp, &m_imgButton};
    }
    void followResize() override;
    void applyLoadedCaption(const QString &text) override;
    void writeAfterFont(shop::PropertyBag &bag) const override;
    void writeExtras(shop::PropertyBag &bag) const override;
    bool readAfterFont(const shop::PropertyBag &bag) override;
    bool readExtras(const shop::PropertyBag &bag) override;

    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void setCaptionText(shop::caption::LabelPart &label, const QString &text);

    shop::caption::LabelPart m_lblVis;
    shop::caption::ImagePart m_imgEnabled;
};

} // namespace TyCapButtonResizeCenter
