#pragma once

// A CUPS queue as read at one moment (its IPP attributes and its driver
// file's options), and how it turns into the settings block, the driver's
// lists and the checks of a change.

#include "devmode.h"
#include "spooler.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace plist {

struct PpdChoice
{
    QByteArray keyword;
    QString text;
};

struct PpdOption
{
    QByteArray keyword;       // the option's name in this driver ("ColorModel", "EFDuplex", ...)
    QByteArray defaultChoice;
    QList<PpdChoice> choices;

    bool present() const { return !choices.isEmpty(); }
    int indexOf(const QByteArray &choice) const;
};

struct QueueModel
{
    QString name;
    QString makeAndModel;
    QString deviceUri;
    qint64 configChangeTime = 0;
    // The server's own clock when it answered (0 when it does not say):
    // the change time above is judged against it, not against ours.
    qint64 serverTime = 0;
    // The options below come from the driver file, which is read only when
    // they are wanted: listing the queues needs none of them.
    bool driverLoaded = false;
    bool hasPpd = false;
    PpdOption pageSize;
    PpdOption inputSlot;
    PpdOption duplex;
    PpdOption colorModel;
    PpdOption resolution;
    PpdOption quality;
    QList<QByteArray> sidesSupported;
    QByteArray sidesDefault;
    QList<QByteArray> colorModesSupported;
    QByteArray colorModeDefault;
    QList<int> qualitySupported;
    int qualityDefault = 4; // IPP "normal"
    QList<int> orientationsSupported;
    int orientationDefault = 0; // 0: none stored
    int copiesDefault = 1;
    int copiesMin = 1;
    int copiesMax = 9999;
};

QList<qint16> paperConstants(const QueueModel &m);
QList<qint16> binConstants(const QueueModel &m);

// The queue's current settings; dmFields names what the queue really lets
// us change.
DevMode blockFromModel(const QueueModel &m);
DeviceCapabilities capabilitiesFromModel(const QueueModel &m);

// Checks the members named by block->dmFields against what the queue
// offers and merges them into its current settings. 87 when a value is
// not offered.
int mergeIntoModel(const QueueModel &m, DevMode *block);

// The driver choice that stores a member's value; empty when no choice
// of the queue's driver does.
QByteArray paperChoiceFor(const QueueModel &m, const DevMode &block);
QByteArray binChoiceFor(const QueueModel &m, qint16 bin);
QByteArray duplexChoiceFor(const QueueModel &m, qint16 duplex);
QByteArray colorChoiceFor(const QueueModel &m, qint16 color);
QByteArray resolutionChoiceFor(const QueueModel &m, qint16 x, qint16 y);
QByteArray qualityChoiceFor(const QueueModel &m, qint16 quality);

} // namespace plist
