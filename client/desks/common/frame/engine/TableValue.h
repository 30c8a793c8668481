#pragma once
// The typed cells of a desk's value tables (data/desks/<desk>/<kind>.csv),
// as the generated code hands them to a profile's members. Each kind of cell
// converts only into members of its own kind, so a cell in the wrong place of
// a row (a number where a text belongs, a flag where a width belongs) fails
// the build instead of giving a desk a wrong value: a number gives no text,
// flag or character; a flag gives no number; a text gives no flag or number.
// And how a desk's profile is made from its table (tableProfile).
#include "desks/common/frame/engine/Required.h"

#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace korz
{

// A number cell (66, -1, 0x00E6E6FF, 1000.5).
struct TableNumber {
    constexpr explicit TableNumber(long long v) : whole(v), real(double(v)), integral(true) {}
    constexpr explicit TableNumber(double v) : whole(0), real(v), integral(false) {}

    template <class T, std::enable_if_t<std::is_arithmetic_v<T> && !std::is_same_v<T, bool> &&
                                            !std::is_same_v<T, char>,
                                        int> = 0>
    operator T() const
    {
        if constexpr (std::is_integral_v<T>) {
            // A fraction would be cut without a word.
            if (!integral)
                throw std::logic_error(
                    "a desk table gives a fraction where a whole number belongs");
            return static_cast<T>(whole);
        } else {
            return static_cast<T>(real);
        }
    }

    long long whole;
    double real;
    bool integral;
};

// A flag cell (true, false).
struct TableFlag {
    constexpr explicit TableFlag(bool v) : value(v) {}
    template <class T, std::enable_if_t<std::is_same_v<T, bool>, int> = 0> operator T() const
    {
        return value;
    }
    bool value;
};

// A text cell (UTF-8).
struct TableText {
    constexpr explicit TableText(const char *v) : value(v) {}
    operator const char *() const { return value; }
    operator std::string() const { return value; }
    // Else a text would pass for a flag through its pointer.
    operator bool() const = delete;
    const char *value;
};

// What a member takes: a Required<T> its T, any other member its own type.
template <class M> struct TableSlot {
    using type = M;
};
template <class T> struct TableSlot<Required<T>> {
    using type = T;
};

// The generated code's one assignment: a braced list of cells builds the
// member's own type, so a list of rows fills a vector of structs.
template <class M> void giveTableValue(M &member, typename TableSlot<M>::type value)
{
    member = std::move(value);
}

// A desk's profile of one kind: made for the desk's digit, given its table's
// values (desktables::fraInquiry ...) and then its hooks, and checked.
template <class Profile, class Hooks>
Profile tableProfile(int digit, void (*values)(Profile &), Hooks giveHooks)
{
    Profile p(digit);
    values(p);
    giveHooks(p);
    p.check();
    return p;
}
template <class Profile> Profile tableProfile(int digit, void (*values)(Profile &))
{
    return tableProfile(digit, values, [](Profile &) {});
}

} // namespace korz
