#pragma once
#include <QDate>
#include <QDateTime>
#include <QTime>

namespace shop {

/// Where "now" comes from. The station stamps notices with it and presets
/// the accounting year from it; the demo shop counts its intake dates back
/// from it. Tests hand in a fixed one, so no result moves with the wall
/// clock (midnight, New Year).
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    /// Milliseconds that only ever grow (key pace, timeouts); only
    /// differences mean anything.
    virtual qint64 elapsedMs() const = 0;
    QDate today() const { return now().date(); }
    QTime time() const { return now().time(); }
};

/// The machine's local time.
class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 elapsedMs() const override;
};

/// A clock that says what it is told.
class FixedClock final : public Clock
{
public:
    explicit FixedClock(const QDateTime &at) : m_at(at) {}
    QDateTime now() const override { return m_at; }
    qint64 elapsedMs() const override { return m_at.toMSecsSinceEpoch(); }
    void set(const QDateTime &at) { m_at = at; }
    void advanceMs(qint64 ms) { m_at = m_at.addMSecs(ms); }

private:
    QDateTime m_at;
};

/// The one system clock the programs share.
const Clock &systemClock();

} // namespace shop
