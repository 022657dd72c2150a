#pragma once
#include "xpskinbtn_export.h"
#include "xpskinimages.h"

#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QWidget>
#include <memory>

namespace shop { class PropertyBag; }

/// A push button drawn entirely from skin bitmaps: four corners, four edges
/// and a face, with a caption laid over the face. Each look (normal, pointer
/// over, pressed, focused) has its own nine pieces in two colour schemes.
///
/// The control works in twips like the forms that host it; the pieces are
/// windowless parts whose rectangles tests and hosts can read. It tracks
/// the pointer with a mouse grab: the grab taken on an inside move is what
/// lets it see the first move outside.
///
/// Events carry their arguments by pointer, so a connected handler may
/// change them; connect with a direct connection for that to take effect.
class XPSKINBTN_EXPORT XPStyleButton : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(XPTtype XPBtnStyle READ xpBtnStyle WRITE setXPBtnStyle)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    // Designer and uic reach the caption's font as CaptionFont: uic would
    // turn a property named "Font" into a call of QWidget::setFont.
    Q_PROPERTY(QFont Font READ captionFont WRITE setCaptionFont DESIGNABLE false)
    Q_PROPERTY(bool Enabled READ isButtonEnabled WRITE setButtonEnabled)
    Q_PROPERTY(qint16 SkinState READ skinState)
    Q_PROPERTY(QFont CaptionFont READ captionFont WRITE setCaptionFont)

public:
    /// Any 32-bit value is kept; zero shows the warm set, anything else silver.
    enum XPTtype : qint32 { XPDefault = 0, XPSilver = 1 };
    Q_ENUM(XPTtype)

    enum SkinStateValue : qint16 { NORMAL = 0, OVER = 1, FOCUS = 2, DOWN = 3 };
    Q_ENUM(SkinStateValue)

    /// The windowless parts, in the order they are applied (caption last).
    enum class Element { LTC, TopIMage, TRC, LeftImage, RightImage, BRC, BLC, BottomImage, CenterImage, Label1 };
    Q_ENUM(Element)

    static constexpr const char *kClassId = "{B25DC033-FF2C-40EB-AEC3-C6822D8E1C22}";
    static constexpr const char *kProgId = "xpskinbtn.XPStyleButton";
    static constexpr const char *kTypeLibrary = "xpskinbtn";
    static constexpr const char *kTypeLibraryId = "{D2EB21A1-FC9E-4CDB-B87D-F96CB5AA1C30}";
    static constexpr const char *kInterfaceId = "{7411EB14-1AD0-4547-A72F-15A9C66E5FDE}";
    static constexpr const char *kEventInterfaceId = "{21F71746-7551-4418-A01B-B7D0B745339C}";
    static constexpr const char *kEnumId = "{FF36045D-879F-4A70-A901-AE8961832E2F}";

    /// The smallest width and height, in twips; a size at or below it is raised to it.
    static constexpr double kMinimumExtent = 225.0;
    /// Caption growth: the side edges times this plus the caption width.
    static constexpr float kGrowthFactor = 3.5f;
    static inline const QString kDefaultSavedCaption = QStringLiteral("XPStyleButton");

    explicit XPStyleButton(QWidget *parent = nullptr);
    ~XPStyleButton() override;

    XPTtype xpBtnStyle() const;
    void setXPBtnStyle(XPTtype value);
    void setXPBtnStyle(qint32 value) { setXPBtnStyle(XPTtype(value)); }

    QString caption() const;
    void setCaption(const QString &text);

    /// The caption's font. Qt fonts are values: a host that wants a change
    /// to show sets the font again, which also runs the caption growth.
    QFont captionFont() const;
    void setCaptionFont(const QFont &font);

    /// The control's own enabled flag (a disabled container does not clear it).
    bool isButtonEnabled() const;
    void setButtonEnabled(bool enabled);

    qint16 skinState() const;
    /// The access key taken from the caption ("&Save" gives "s"), or empty.
    QString accessKey() const;
    bool hoverRecheck() const;
    bool pointerInside() const;
    /// The control's own record of holding the keyboard focus.
    bool focusFlag() const;
    bool holdsCapture() const;

    /// Geometry of a part in twips, relative to the control.
    QRectF elementRect(Element e) const;
    /// The resource name of the picture a piece shows (empty for the caption).
    QString elementPictureName(Element e) const;
    QImage elementPicture(Element e) const;
    /// The caption's text colour as painted.
    QColor captionColor() const;
    /// Width and height of the caption text in its font, in twips.
    QSizeF captionTextSize() const;

    /// Width after caption growth; never narrower than the current width.
    static double grownWidth(double width, double captionWidth, double leftEdgeWidth, double rightEdgeWidth);

    /// Shows the nine pieces of a state word (NORMAL, OVER, DOWN, FOCUS) in
    /// the current scheme, without changing SkinState. A state word outside
    /// the set, or a piece missing from the resources, stops at that piece:
    /// the pieces before it keep their new pictures. Returns false then, and
    /// lastError() says why.
    Q_INVOKABLE bool ApplySkin(const QString &state);
    bool ApplySkin(xpskin::SkinWord state);

    /// Lays the pieces and caption out for the current size (raising a size
    /// at or below the minimum first). The control runs it on every resize.
    Q_INVOKABLE void layoutSkin();
    /// Takes the access key from the caption and registers it with the window.
    Q_INVOKABLE void UpdateAccessKey();

    /// Restores saved settings; returns false (with *error) when a stored
    /// value has the wrong type, leaving what was read before it applied.
    bool readProperties(const shop::PropertyBag &bag, QString *error = nullptr);
    void writeProperties(shop::PropertyBag &bag) const;
    /// The same settings as the bag's text, for hosts that hold the control
    /// only as a QWidget (a container keeping them in its form file).
    Q_INVOKABLE QString saveSettings() const;
    /// Reads settings text; returns "" or why it stopped (text that is no
    /// settings text, or the key whose value has the wrong type).
    Q_INVOKABLE QString loadSettings(const QString &text);
    /// The container's font, the default of the saved caption font.
    QFont ambientFont() const;

    QString lastError() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void Click();
    /// Part of the event interface for hosts that connect to it; never raised.
    void KeyPress(qint16 *KeyAscii);
    void KeyUp(qint16 *KeyCode, qint16 *Shift);
    void MouseDown(qint16 *Button, qint16 *Shift, float *X, float *Y);
    void MouseMove(qint16 *Button, qint16 *Shift, float *X, float *Y);
    /// Part of the event interface for hosts that connect to it; never raised.
    void MouseUp(qint16 *Button, qint16 *Shift, float *X, float *Y);
    void KeyDown(qint16 *KeyCode, qint16 *Shift);

    /// The host's property-changed notice, by property name.
    void propertyChanged(const QString &name);
    /// A look was put on show (for hosts and tests that watch repaints).
    void skinApplied(const QString &state);

protected:
    bool event(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void keyReleaseEvent(QKeyEvent *e) override;
    void changeEvent(QEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    struct Private;
    std::unique_ptr<Private> d;

    // The control's handlers, in the host's terms (twips, 16-bit masks).
    void pointerMove(qint16 button, qint16 shift, float x, float y);
    void buttonPress(qint16 button, qint16 shift, float x, float y);
    void buttonRelease(qint16 button, qint16 shift, float x, float y);
    void focusGained();
    void focusLost();
    void keyDown(qint16 keyCode, qint16 shift);
    void keyUp(qint16 keyCode, qint16 shift);
    void keyCharacter(qint16 keyAscii);
    void accessKeyPressed();

    void setCaptionText(const QString &text);
    void growForCaption();
    void updateCaptionColor();
    void showNormalLook();
    void applyIfChanged(SkinStateValue to);
    bool isOutside(float x, float y) const;
    void takeCapture();
    void releaseCapture();
};
