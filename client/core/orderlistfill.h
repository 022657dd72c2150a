#pragma once
#include "orderlistreader.h"

#include <QObject>
#include <memory>

class QTimer;

namespace station {

class CounterStation;
class OrderNumberModel;

/// Fills the list of order numbers the way a clerk can work with it: the
/// first page (a screenful) at once, the rest page by page from the event
/// loop, between the clerk's keys and clicks. A new list stops the one still
/// filling. A page that fails stops the filling; the station has said so.
class OrderListFill : public QObject
{
    Q_OBJECT
public:
    enum class Mode {
        /// The list replaces the one on screen with its first page; the
        /// other pages are appended as they come.
        Show,
        /// The list on screen is read again; the one shown stays until the
        /// new one is whole, which then comes as `reread`.
        Reread,
    };

    /// After the first page: time for the window to paint it.
    static constexpr int kFirstPageGapMs = 5;

    OrderListFill(CounterStation &station, OrderNumberModel &model, QObject *parent = nullptr);
    ~OrderListFill() override;

    /// Reads the first page now and stops the list filling before. False
    /// when the page failed: the screen keeps the list it had, and a list
    /// still filling goes on.
    bool start(OrderListReader reader, Mode mode);
    /// Stops the list being filled; what was shown of it stays.
    void cancel();
    bool isFilling() const { return m_reader != nullptr; }
    /// What the list being filled (or the one filled last) is made from.
    std::optional<shopdb::statements::OrderListQuery> query() const { return m_query; }

signals:
    /// The whole list is in the model (Show).
    void filled();
    /// The whole list read again (Reread); the model is as it was.
    void reread(const shopdb::TextColumn &numbers);
    /// A page failed; the list on screen is not whole.
    void stopped();

private:
    void nextPage();
    void finish();

    CounterStation &m_station;
    OrderNumberModel &m_model;
    QTimer *m_timer;
    std::unique_ptr<OrderListReader> m_reader;
    Mode m_mode = Mode::Show;
    shopdb::TextColumn m_pending;  // Reread: the list as read so far
    std::optional<shopdb::statements::OrderListQuery> m_query;
};

} // namespace station
