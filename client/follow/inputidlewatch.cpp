/*
 * Records the clock time of the last key, mouse, wheel, touch or input-method event by filtering
 * every event the application delivers, and reports idle once that time is at least the quiet
 * period old and no modal dialog or popup is active. The construction time counts as the first
 * input, so a new watch stays busy for its first quiet period.
 */
#include "inputidlewatch.h"

#include "shopclock.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace station::follow {

namespace {
// Objects that are not widgets never count as within the window.
bool isWithin(QObject *watched, const QWidget *window)
{
    const auto *w = qobject_cast<const QWidget *>(watched);
    return w && (w == window || window->isAncestorOf(w));
}
} // namespace

InputIdleWatch::InputIdleWatch(const shop::Clock &clock, QWidget *window, QObject *parent)
    : QObject(parent), m_clock(clock), m_lastInput(clock.elapsedMs()), m_window(window)
{
    // With no application object nothing is filtered, so idle turns true once the quiet period
    // after construction has passed.
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

InputIdleWatch::~InputIdleWatch()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

qint64 InputIdleWatch::sinceLastInputMs() const
{
    return m_clock.elapsedMs() - m_lastInput;
}

bool InputIdleWatch::idle() const
{
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
        return false;
    return sinceLastInputMs() >= m_quietMs;
}

bool InputIdleWatch::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
        if (!m_window || isWithin(watched, m_window))
            m_lastInput = m_clock.elapsedMs();
        break;
    default:
        break;
    }
    // The filter only observes: it hands the event on unchanged.
    return QObject::eventFilter(watched, event);
}

} // namespace station::follow
