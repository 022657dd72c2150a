// The class factory and registration list of this build: the only symbols
// the library exports.
#include "capbutton.h"
#include "controlfactory.h"

#include <QString>

namespace {

#if defined(CAPTION_CENTERED)
constexpr ShopControlClass kClasses[] = {
    {"TyCapButtonResizeCenter.capButtonResize", "{F82DC56F-98B4-49D7-85BB-96FBB3EE4DF0}", "capButtonResize"},
};
#elif defined(CAPTION_FOLLOWS_RESIZE)
constexpr ShopControlClass kClasses[] = {
    {"TyCapButtonResize.capButtonResize", "{C1056927-A5C2-487D-A6FE-E0C7C69D3B9A}", "capButtonResize"},
};
#else
constexpr ShopControlClass kClasses[] = {
    {"TyCapButton.capButton", "{9E4B748A-81FD-48B4-AEC1-F0D5B84EADBB}", "capButton"},
};
#endif

QString bareClassId(QString id)
{
    id = id.trimmed();
    if (id.startsWith(QLatin1Char('{')) && id.endsWith(QLatin1Char('}')))
        id = id.mid(1, id.size() - 2);
    return id;
}

bool names(const ShopControlClass &c, const char *progIdOrClsid)
{
    const QString asked = QString::fromUtf8(progIdOrClsid).trimmed();
    return asked.compare(QLatin1String(c.progId), Qt::CaseInsensitive) == 0
        || bareClassId(asked).compare(bareClassId(QLatin1String(c.classId)), Qt::CaseInsensitive) == 0;
}

} // namespace

extern "C" Q_DECL_EXPORT QWidget *shopCreateControl(const char *progIdOrClsid, QWidget *parent)
{
    if (!progIdOrClsid)
        return nullptr;
    for (const ShopControlClass &c : kClasses) {
        if (names(c, progIdOrClsid))
            return new CAPTION_NAMESPACE::CAPTION_CLASS(parent);
    }
    return nullptr;
}

extern "C" Q_DECL_EXPORT const ShopControlClass *shopControlClasses(int *count)
{
    if (count)
        *count = int(std::size(kClasses));
    return kClasses;
}
