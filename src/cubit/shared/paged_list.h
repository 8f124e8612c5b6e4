#pragma once

#include "core/service/failures.h"
#include "cubit/shared/cubit.h"
#include "cubit/shared/status_widget.h"
#include "models/records.h"

#include <QString>
#include <optional>
#include <variant>
#include <vector>

// The loaded state of a reader list (books, categories): status, the envelope of
// the last reply, the list so far, the message of the last failure and whether
// more pages follow. Derived names the list field for its area.
template <class Derived, class Item, class Envelope> struct PagedListData {
    StatusWidget status = StatusWidget::INITIAL;
    Envelope pagination;
    std::vector<Item> items;
    std::optional<QString> err;
    bool loadMore = false;

    // The next record: fields not given keep their values, except err, which
    // is dropped unless given, so only a FAILURE record carries a message.
    Derived copyWith(StatusWidget nextStatus, std::optional<std::vector<Item>> nextItems = {},
        std::optional<QString> nextErr = {}, std::optional<bool> nextLoadMore = {},
        std::optional<Envelope> nextPagination = {}) const
    {
        Derived next = static_cast<const Derived&>(*this);
        next.status = nextStatus;
        if (nextItems)
            next.items = std::move(*nextItems);
        next.err = std::move(nextErr);
        if (nextLoadMore)
            next.loadMore = *nextLoadMore;
        if (nextPagination)
            next.pagination = std::move(*nextPagination);
        return next;
    }

    bool isLoading() const { return status == StatusWidget::LOAD || status == StatusWidget::LOADMORE; }

    bool operator==(const PagedListData&) const = default;
};

// The page numbers of an envelope, whatever it holds.
template <class T> std::pair<int, int> pageNumbers(const Pagination<T>& p)
{
    return {p.currentPage, p.totalPage};
}
template <class... Ts> std::pair<int, int> pageNumbers(const std::variant<Ts...>& v)
{
    return std::visit([](const auto& p) { return pageNumbers(p); }, v);
}

// A reader list holder: Initial until a screen resets it, then Data records.
// loadNextPage is the paging step that the book and category lists share.
template <class Initial, class Data> class PagedListCubit : public Cubit<std::variant<Initial, Data>> {
public:
    using State = std::variant<Initial, Data>;

    PagedListCubit()
        : Cubit<State>(Initial{})
    {
    }

    // Publishes the empty loaded state. A reply still on its way belongs to what was
    // held before and is dropped.
    void setStatePaginate()
    {
        ++m_latest;
        this->publish(Data::empty());
    }

    // The loaded record held now; the empty one while still Initial.
    Data current() const
    {
        if (const auto* data = std::get_if<Data>(&this->state()))
            return *data;
        return Data::empty();
    }

protected:
    // Loads the page after the held envelope's: nothing while a load runs or when
    // no page is left; else LOAD (page 1) or LOADMORE, then apply(state held when
    // the reply arrives, page, reply) or FAILURE with the failure's text.
    template <class Load, class Apply> QCoro::Task<void> loadNextPage(Load load, Apply apply)
    {
        const Data held = current();
        const auto [currentPage, totalPage] = pageNumbers(held.pagination);
        const int page = currentPage + 1;
        if (held.isLoading() || page > totalPage)
            return nothing();
        this->publish(held.copyWith(page == 1 ? StatusWidget::LOAD : StatusWidget::LOADMORE));
        return applyReply(
            load(page), [apply, page](const Data& now, auto reply) { return apply(now, page, std::move(reply)); });
    }

    static QCoro::Task<void> nothing() { co_return; }

    // Waits for a request and publishes what apply makes of its reply, applied to
    // the state held when it arrives; a failure keeps everything but the status.
    // Only the latest operation's outcome is published: the list is shared by the
    // screens, and an earlier reply arriving late (a page still loading when a book
    // is opened, a book arriving after its screen was left for the home screen)
    // would put one screen's records on another, or fail a screen that asked for
    // nothing. The later operation publishes its own outcome, so nothing stays loading.
    template <class Pending, class Apply> QCoro::Task<void> applyReply(Pending pending, Apply apply)
    {
        const quint64 operation = ++m_latest;
        return this->settle(
            std::move(pending),
            [this, apply, operation](auto reply) {
                return operation == m_latest ? State(apply(current(), std::move(reply))) : this->state();
            },
            [this, operation](const QString& message) {
                return operation == m_latest ? State(current().copyWith(StatusWidget::FAILURE, std::nullopt, message))
                                             : this->state();
            });
    }

private:
    quint64 m_latest = 0;  // the number of the latest operation or reset
};

// The list of a page reply appended to what is held (or replacing it for page 1).
template <class Item> std::vector<Item> appendPage(std::vector<Item> held, int page, const std::vector<Item>& records)
{
    if (page <= 1)
        held.clear();
    held.insert(held.end(), records.begin(), records.end());
    return held;
}
