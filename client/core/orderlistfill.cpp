#include "orderlistfill.h"

#include "counterstation.h"
#include "ordernumbermodel.h"

#include <QTimer>

namespace station {

OrderListFill::OrderListFill(CounterStation &station, OrderNumberModel &model, QObject *parent)
    : QObject(parent), m_station(station), m_model(model), m_timer(new QTimer(this))
{
    // The next page comes once the window has handled what is waiting
    // (keys, clicks). After the first page it also waits a moment for the
    // view's layout and paint, which are queued behind a timer of no
    // interval: a long second page would otherwise come before the first
    // screenful is seen.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &OrderListFill::nextPage);
}

OrderListFill::~OrderListFill() = default;

bool OrderListFill::start(OrderListReader reader, Mode mode)
{
    // A list that cannot even begin leaves the screen as it is, a list
    // still filling included.
    auto next = std::make_unique<OrderListReader>(std::move(reader));
    shopdb::TextColumn page;
    if (!m_station.readListPage(*next, page))
        return false;
    cancel();
    m_mode = mode;
    m_query = next->query();
    if (mode == Mode::Show)
        m_model.setNumbers(page);
    else
        m_pending = page;
    m_reader = std::move(next);
    if (m_reader->atEnd())
        finish();
    else
        m_timer->start(kFirstPageGapMs);
    return true;
}

void OrderListFill::cancel()
{
    m_timer->stop();
    m_reader.reset();
    m_pending.clear();
}

void OrderListFill::nextPage()
{
    if (!m_reader)
        return;
    shopdb::TextColumn page;
    if (!m_station.readListPage(*m_reader, page)) {
        cancel();
        emit stopped();
        return;
    }
    if (m_mode == Mode::Show)
        m_model.appendNumbers(page);
    else
        m_pending.append(page);
    if (m_reader->atEnd())
        finish();
    else
        m_timer->start(0);
}

void OrderListFill::finish()
{
    m_reader.reset();
    if (m_mode == Mode::Show) {
        m_model.squeezeNumbers();
        emit filled();
        return;
    }
    m_pending.squeeze();
    const shopdb::TextColumn numbers = m_pending;
    m_pending.clear();
    emit reread(numbers);
}

} // namespace station
