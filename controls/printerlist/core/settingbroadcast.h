#pragma once

#include <QObject>
#include <QString>

namespace plist {

// Tells every live printer list in the process that a printer's settings or
// the default printer changed, the way the desktop used to broadcast such
// changes to all top-level windows. Changes made by other programs reach us
// through CUPS itself on the next read.
class SettingChangeBroadcast : public QObject
{
    Q_OBJECT
public:
    static SettingChangeBroadcast *instance();

    void broadcastDevModeChange(const QString &printerName) { emit devModeChanged(printerName); }
    void broadcastProfileChange(const QString &section) { emit profileChanged(section); }

signals:
    // A printer's stored settings changed.
    void devModeChanged(const QString &printerName);
    // A section of the user's profile changed ("windows": the default printer).
    void profileChanged(const QString &section);

private:
    SettingChangeBroadcast() = default;
};

} // namespace plist
