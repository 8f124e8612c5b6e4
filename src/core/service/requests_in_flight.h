#pragma once

#include <QtGlobal>
#include <functional>
#include <map>
#include <memory>

// The requests of one window that still wait for their answer: the busy overlay can
// stop waiting for the ones it covers, and closing the window can ask first while a
// change is on its way. The service core enters every request it sends (when its
// settings carry a tracker) for as long as it waits.
class RequestsInFlight : public std::enable_shared_from_this<RequestsInFlight> {
public:
    using Mark = quint64;

    // A request's place in the tracker; leaving it (destroyed) takes the request out.
    class Entry {
    public:
        Entry() = default;
        Entry(std::shared_ptr<RequestsInFlight> tracker, Mark id);
        Entry(Entry&& other) noexcept;
        Entry& operator=(Entry&& other) noexcept;
        ~Entry();

    private:
        std::shared_ptr<RequestsInFlight> m_tracker;
        Mark m_id = 0;
    };

    // Requests entered from now on come after this mark.
    Mark mark() const { return m_next; }
    // `cancel` stops the request (it then ends as cancelled); `write`: it changes something.
    [[nodiscard]] Entry enter(bool write, std::function<void()> cancel);
    // Stops every request entered since `since`; how many were stopped.
    int cancelSince(Mark since);
    // Whether a request that changes something, entered since `since`, still waits.
    bool writeWaitingSince(Mark since) const;

private:
    struct Waiting {
        bool write = false;
        std::function<void()> cancel;
    };
    std::map<Mark, Waiting> m_waiting;
    Mark m_next = 1;
};
