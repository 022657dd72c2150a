#pragma once
#include "capbutton_export.h"
#include "captionbutton.h"

namespace TyCapButton {

/// The picture button that is as wide as its caption: setting the caption
/// grows or shrinks the button to the caption's width plus a margin. Its
/// caption takes the button's own font; it never takes the focus.
class CAPBUTTON_EXPORT capButton : public shop::caption::CaptionButton
{
    Q_OBJECT
    Q_CLASSINFO("ProgID", "TyCapButton.capButton")
    Q_CLASSINFO("ClassID", "{9E4B748A-81FD-48B4-AEC1-F0D5B84EADBB}")
    Q_CLASSINFO("InterfaceID", "{E4F67613-CD1C-4C25-B42A-180E39F96DFC}")
    Q_CLASSINFO("EventsID", "{23928A6D-46D7-4D09-AC7F-D59A39969F96}")
    Q_PROPERTY(QImage DownPicture READ downPicture WRITE setDownPicture)
    Q_PROPERTY(QImage UpPicture READ upPicture WRITE setUpPicture)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(QString Font READ fontName WRITE setFontName)
    Q_PROPERTY(quint32 ForeColor READ foreColor WRITE setForeColor)

public:
    static constexpr const char *kProgId = "TyCapButton.capButton";
    static constexpr const char *kClassId = "{9E4B748A-81FD-48B4-AEC1-F0D5B84EADBB}";
    static constexpr const char *kTypeLibrary = "TyCapButton";

    explicit capButton(QWidget *parent = nullptr);
    ~capButton() override;

    void setCaption(const QString &text) override;
};

} // namespace TyCapButton
