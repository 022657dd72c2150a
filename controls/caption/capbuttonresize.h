#pragma once
#include "capbuttonresize_export.h"
#include "captionbutton.h"

namespace TyCapButtonResize {

/// The picture button whose caption and pictures follow its width: the
/// caption spans the button and is right-aligned. It never takes the focus.
class CAPBUTTONRESIZE_EXPORT capButtonResize : public shop::caption::CaptionButton
{
    Q_OBJECT
    Q_CLASSINFO("ProgID", "TyCapButtonResize.capButtonResize")
    Q_CLASSINFO("ClassID", "{C1056927-A5C2-487D-A6FE-E0C7C69D3B9A}")
    Q_CLASSINFO("InterfaceID", "{0633C139-753B-4D45-B46D-E963DB1DA72A}")
    Q_CLASSINFO("EventsID", "{5C11E802-8FAC-459D-A531-E049C793592B}")
    Q_PROPERTY(QImage DownPicture READ downPicture WRITE setDownPicture)
    Q_PROPERTY(QImage UpPicture READ upPicture WRITE setUpPicture)
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(QString Font READ fontName WRITE setFontName)
    Q_PROPERTY(quint32 ForeColor READ foreColor WRITE setForeColor)

public:
    static constexpr const char *kProgId = "TyCapButtonResize.capButtonResize";
    static constexpr const char *kClassId = "{C1056927-A5C2-487D-A6FE-E0C7C69D3B9A}";
    static constexpr const char *kTypeLibrary = "TyCapButtonResize";

    explicit capButtonResize(QWidget *parent = nullptr);
    ~capButtonResize() override;

protected:
    void followResize() override;
};

} // namespace TyCapButtonResize
