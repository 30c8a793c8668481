// One side of a book of korzgw's quote market: its quotes, best first (the
// market keeps the order). Each quote is held on its own, so that a quote
// joining or leaving a deep side shifts the places behind it, not the quotes
// themselves: a full day's book is as quick to change as a morning's. It is
// used as a vector of quotes is: by place, through random-access iterators.
#ifndef KORZGW_BOOKSIDE_H
#define KORZGW_BOOKSIDE_H

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace korzgw
{

struct BookQuote {
    std::string user;   // the owner's login; empty for the market's own quotes
    std::string firm;   // his dealer firm
    std::string formID; // the window that posted it
    std::string ticket; // his quote number ("Q0001"); the book ticket for the market's
    std::string bookTicket;
    int quantity = 0;
    long long rate = 0; // in ten-thousandths
    bool anonymous = true;
    std::vector<std::string> counterparties; // empty: the whole market
    long long order = 0;                     // time priority
};

class BookSide
{
    using Slots = std::vector<std::unique_ptr<BookQuote>>;

  public:
    // Quote (BookQuote or const BookQuote) through a place of the slots.
    template <class Quote, class Slot> class Iterator
    {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = BookQuote;
        using difference_type = std::ptrdiff_t;
        using pointer = Quote *;
        using reference = Quote &;

        Iterator() = default;
        explicit Iterator(Slot at) : at_(at) {}
        // A mutable iterator is a const one too.
        template <class Q, class S> Iterator(const Iterator<Q, S> &other) : at_(other.slot()) {}

        reference operator*() const { return **at_; }
        pointer operator->() const { return at_->get(); }
        reference operator[](difference_type n) const { return *at_[n]; }
        Iterator &operator++()
        {
            ++at_;
            return *this;
        }
        Iterator operator++(int) { return Iterator(at_++); }
        Iterator &operator--()
        {
            --at_;
            return *this;
        }
        Iterator operator--(int) { return Iterator(at_--); }
        Iterator &operator+=(difference_type n)
        {
            at_ += n;
            return *this;
        }
        Iterator &operator-=(difference_type n)
        {
            at_ -= n;
            return *this;
        }
        friend Iterator operator+(Iterator i, difference_type n) { return i += n; }
        friend Iterator operator+(difference_type n, Iterator i) { return i += n; }
        friend Iterator operator-(Iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const Iterator &a, const Iterator &b)
        {
            return a.at_ - b.at_;
        }
        friend bool operator==(const Iterator &a, const Iterator &b) { return a.at_ == b.at_; }
        friend bool operator!=(const Iterator &a, const Iterator &b) { return a.at_ != b.at_; }
        friend bool operator<(const Iterator &a, const Iterator &b) { return a.at_ < b.at_; }
        friend bool operator>(const Iterator &a, const Iterator &b) { return a.at_ > b.at_; }
        friend bool operator<=(const Iterator &a, const Iterator &b) { return a.at_ <= b.at_; }
        friend bool operator>=(const Iterator &a, const Iterator &b) { return a.at_ >= b.at_; }

        Slot slot() const { return at_; }

      private:
        Slot at_{};
    };
    using iterator = Iterator<BookQuote, Slots::iterator>;
    using const_iterator = Iterator<const BookQuote, Slots::const_iterator>;
    using value_type = BookQuote;
    using size_type = size_t;

    BookSide() = default;
    BookSide(const BookSide &other) { *this = other; }
    BookSide(BookSide &&) = default;
    BookSide &operator=(const BookSide &other)
    {
        if (this == &other)
            return *this;
        Slots copy;
        copy.reserve(other.slots_.size());
        for (const auto &q : other.slots_)
            copy.emplace_back(new BookQuote(*q));
        slots_.swap(copy);
        return *this;
    }
    BookSide &operator=(BookSide &&) = default;

    size_t size() const { return slots_.size(); }
    bool empty() const { return slots_.empty(); }
    BookQuote &operator[](size_t i) { return *slots_[i]; }
    const BookQuote &operator[](size_t i) const { return *slots_[i]; }
    BookQuote &front() { return *slots_.front(); }
    const BookQuote &front() const { return *slots_.front(); }
    BookQuote &back() { return *slots_.back(); }
    const BookQuote &back() const { return *slots_.back(); }

    iterator begin() { return iterator(slots_.begin()); }
    iterator end() { return iterator(slots_.end()); }
    const_iterator begin() const { return const_iterator(slots_.begin()); }
    const_iterator end() const { return const_iterator(slots_.end()); }

    iterator insert(const_iterator at, BookQuote q)
    {
        return iterator(
            slots_.insert(at.slot(), std::unique_ptr<BookQuote>(new BookQuote(std::move(q)))));
    }
    void push_back(BookQuote q) { slots_.emplace_back(new BookQuote(std::move(q))); }
    iterator erase(const_iterator at) { return iterator(slots_.erase(at.slot())); }
    iterator erase(const_iterator first, const_iterator last)
    {
        return iterator(slots_.erase(first.slot(), last.slot()));
    }
    void clear() { slots_.clear(); }

  private:
    Slots slots_;
};

} // namespace korzgw

#endif
