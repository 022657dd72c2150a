#include "settingbroadcast.h"

namespace plist {

SettingChangeBroadcast *SettingChangeBroadcast::instance()
{
    // Lives as long as the process: controls come and go, listeners with them.
    static SettingChangeBroadcast *broadcast = new SettingChangeBroadcast;
    return broadcast;
}

} // namespace plist
