#pragma once
#include "metrobtn_export.h"
#include "metroparts.h"

#include <QFont>
#include <QPixmap>
#include <QString>
#include <QWidget>
#include <memory>

namespace shop { class PropertyBag; }

/// What a property assignment or a settings load reports to the host:
/// code 0 is success, otherwise the host's error number with its usual text
/// (380 "Invalid property value", 13 "Type mismatch", 6 "Overflow",
/// 481 "Invalid picture") and, for a load, the key at which it stopped.
struct METROBTN_EXPORT MetroResult
{
    int code = 0;
    QString description;
    QString key;
    bool ok() const { return code == 0; }
};

/// The shop's flat "metro" button: a coloured surface with a caption, an
/// optional icon, a one-pixel border and a tag text that can run across the
/// bottom as a ticker.
///
/// The control paints nothing of its own design: it places and colours its
/// windowless parts (lblTag over imgImage over shpShape over lblLabel over the
/// surface) in twips and paints them in that order. Properties, events and
/// the saved settings keep the names and the order the shop's forms use.
class METROBTN_EXPORT btnMetroStyle : public QWidget
{
    Q_OBJECT
    Q_CLASSINFO("ProgID", "TyMetroButtons.btnMetroStyle")
    Q_CLASSINFO("ClassID", "{87D710CD-E17B-49BA-8335-9CD255B4DDCE}")

    // Public fields: stored only, they take effect at the next state change.
    Q_PROPERTY(quint32 BackColorEna READ BackColorEna WRITE setBackColorEna)
    Q_PROPERTY(quint32 BackColorDown READ BackColorDown WRITE setBackColorDown)
    Q_PROPERTY(quint32 FontSelectedColor READ FontSelectedColor WRITE setFontSelectedColor)

    Q_PROPERTY(imgAlignment ImageAlignment READ ImageAlignment WRITE setImageAlignment)
    Q_PROPERTY(bool Selected READ Selected WRITE setSelected)
    Q_PROPERTY(qint16 Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setControlEnabled)
    Q_PROPERTY(bool TimerActiveEnabled READ TimerActiveEnabled WRITE setTimerActiveEnabled)
    Q_PROPERTY(QPixmap Icon READ Icon WRITE setIcon)
    Q_PROPERTY(quint32 BackColorUp READ BackColorUp WRITE setBackColorUp)
    Q_PROPERTY(quint32 BoarderColor READ BoarderColor WRITE setBoarderColor)
    Q_PROPERTY(qint16 FontSizeTag READ FontSizeTag WRITE setFontSizeTag)
    Q_PROPERTY(qint16 FontSize READ FontSize WRITE setFontSize)
    Q_PROPERTY(QFont FontTag READ FontTag WRITE setFontTag)
    // Designer and uic reach the caption's font as CaptionFont: uic would
    // turn a property named "Font" into a call of QWidget::setFont.
    Q_PROPERTY(QFont Font READ Font WRITE setCaptionFont DESIGNABLE false)
    Q_PROPERTY(quint32 ForeColorTag READ ForeColorTag WRITE setForeColorTag)
    Q_PROPERTY(quint32 ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(QString CaptionTag READ CaptionTag WRITE setCaptionTag)
    Q_PROPERTY(QString Caption READ Caption WRITE setCaption)
    Q_PROPERTY(QString TimerActiveInterval READ TimerActiveInterval WRITE setTimerActiveInterval)
    Q_PROPERTY(QString TimerMoveInterval READ TimerMoveInterval WRITE setTimerMoveInterval)
    Q_PROPERTY(QFont CaptionFont READ Font WRITE setCaptionFont)

public:
    /// Icon placement. Any 32-bit value is accepted; values other than these
    /// leave icon and caption where they are.
    enum imgAlignment : qint32 { teyraImgRight = 0, teyraImgLeft = 1, teyraImgCenter = 2 };
    Q_ENUM(imgAlignment)

    static constexpr const char *kProgId = "TyMetroButtons.btnMetroStyle";
    static constexpr const char *kClassId = "{87D710CD-E17B-49BA-8335-9CD255B4DDCE}";
    static constexpr const char *kInterfaceId = "{29292D04-9B2F-428C-933F-38EA7549B61E}";
    static constexpr const char *kEventInterfaceId = "{06C57E5F-E945-4A78-9E62-D41C3F8D4C2E}";
    static constexpr const char *kImgAlignmentId = "{FC5F1FAC-B12B-4F91-959E-0077FF04AD4C}";
    static constexpr const char *kTypeLibrary = "TyMetroButtons";

    explicit btnMetroStyle(QWidget *parent = nullptr);
    ~btnMetroStyle() override;

    quint32 BackColorEna() const;
    void setBackColorEna(quint32 c);
    quint32 BackColorDown() const;
    void setBackColorDown(quint32 c);
    quint32 FontSelectedColor() const;
    void setFontSelectedColor(quint32 c);

    imgAlignment ImageAlignment() const;
    void setImageAlignment(imgAlignment a);

    bool Selected() const;
    void setSelected(bool on);
    /// The selected state as its raw 16-bit Boolean. Hosts that pass values
    /// other than 0 / -1 get neither look from the layout.
    qint16 SelectedValue() const;
    void setSelectedValue(qint16 v);

    qint16 Alignment() const;
    /// 0 left, 1 right, 2 centred; anything else is refused (false, lastError()).
    bool setAlignment(qint16 a);

    bool Enabled() const;
    /// Same as QWidget::setEnabled() on the button, which also applies the look.
    void setControlEnabled(bool on);

    /// True while the ticker runs (pausing or moving).
    bool TimerActiveEnabled() const;
    void setTimerActiveEnabled(bool on);

    QPixmap Icon() const;
    /// A null pixmap removes the icon.
    void setIcon(const QPixmap &icon);

    /// The colour the surface shows now; reading it also makes that colour
    /// the normal one (hosts rely on this to keep a pressed or selected
    /// colour), so read it only when you mean it.
    quint32 BackColorUp();
    void setBackColorUp(quint32 c);

    quint32 BoarderColor() const;
    void setBoarderColor(quint32 c);

    /// Point sizes read back rounded to whole points, halves to even.
    qint16 FontSizeTag() const;
    bool setFontSizeTag(qint16 points);
    qint16 FontSize() const;
    bool setFontSize(qint16 points);

    QFont FontTag() const;
    void setFontTag(const QFont &f);
    QFont Font() const;
    void setCaptionFont(const QFont &f);

    quint32 ForeColorTag() const;
    void setForeColorTag(quint32 c);
    /// The caption colour shown now; like BackColorUp(), reading it makes
    /// that colour the normal one.
    quint32 ForeColor();
    void setForeColor(quint32 c);

    QString CaptionTag() const;
    void setCaptionTag(const QString &text);
    QString Caption() const;
    void setCaption(const QString &text);

    /// Intervals in ms as decimal text; text that is not a number or a value
    /// outside 0..65535 is refused (false, lastError()).
    QString TimerActiveInterval() const;
    bool setTimerActiveInterval(const QString &ms);
    QString TimerMoveInterval() const;
    bool setTimerMoveInterval(const QString &ms);

    /// Lays out icon, caption, tag and border and applies the normal or the
    /// selected colours. Never fails: a step that cannot be applied is skipped.
    Q_INVOKABLE void SetBorder();
    /// Kept for hosts that call it; it has nothing to do.
    Q_INVOKABLE void SetEna();

    /// Direction of the tag ticker (false: moving left).
    bool TagMovingRight() const;

    /// The failure of the last refused assignment (code 0 when none).
    MetroResult lastError() const;

    /// Writes the settings in the order the shop's forms keep them. Colours
    /// are what the button shows at that moment; the button itself is left
    /// unchanged.
    void writeProperties(shop::PropertyBag &bag) const;
    /// Applies saved settings key by key. A value that cannot be applied stops
    /// the load at that key: the keys before it stay applied, the result names
    /// the key and the failure.
    MetroResult readProperties(const shop::PropertyBag &bag);

    /// The same two for hosts that hold the button as a plain QWidget (loaded
    /// through the class factory): the settings as the property bag's text,
    /// and a load from such text that answers "" or "Key: error text (number)".
    Q_INVOKABLE QString saveSettings() const;
    Q_INVOKABLE QString loadSettings(const QString &bagText);

    // The windowless parts, for hosts and tests that need their geometry.
    const metro::MetroLabel &lblLabel() const;
    const metro::MetroLabel &lblTag() const;
    const metro::MetroImage &imgImage() const;
    const metro::MetroShape &shpShape() const;
    metro::MetroTimer *timActive() const;
    metro::MetroTimer *timMove() const;
    /// The surface's background colour value as set.
    quint32 surfaceColor() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void Click();
    void MouseDown(qint16 *Button, qint16 *Shift, float *X, float *Y);
    void MouseUp(qint16 *Button, qint16 *Shift, float *X, float *Y);
    void KeyDown(qint16 *KeyCode, qint16 *Shift);
    void KeyPress(qint16 *KeyAscii);
    void KeyUp(qint16 *KeyCode, qint16 *Shift);
    /// A setting changed; the host saves its form again. `name` is the name
    /// the setting is reported under ("tActiveInterval" for TimerActiveInterval).
    void propertyChanged(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    class Private;
    std::unique_ptr<Private> d;
};
