#pragma once
#include <QObject>

class QWidget;

namespace shop { class Clock; }

namespace station::follow {

/// Tells when the clerk has left the station alone: no key, click, wheel or
/// pointer movement anywhere in the program for a while, and no dialog
/// waiting for an answer. Watches the whole application, so a box that is
/// being typed in is never refreshed under the clerk's fingers.
class InputIdleWatch : public QObject
{
    Q_OBJECT
public:
    /// The clock gives the event times; it must outlive the watch. With a
    /// window given, only input to that window counts (tests run two
    /// stations in one program).
    explicit InputIdleWatch(const shop::Clock &clock, QWidget *window = nullptr, QObject *parent = nullptr);
    ~InputIdleWatch() override;

    void setQuietMs(int ms) { m_quietMs = ms; }
    int quietMs() const { return m_quietMs; }
    /// Milliseconds since the last input (the time of start counts as one).
    qint64 sinceLastInputMs() const;
    bool idle() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const shop::Clock &m_clock;
    qint64 m_lastInput;
    QWidget *m_window;
    int m_quietMs = 600;
};

} // namespace station::follow
