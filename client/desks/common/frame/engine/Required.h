#pragma once
// A value of a desk's profile that differs from desk to desk: it has no
// default, so a desk that forgets it is named when its windows are
// registered (requireGiven), and reading it unset throws; it never trades
// with another desk's value. A value every desk shares is shared code, not a
// Required.
#include <stdexcept>
#include <string>
#include <utility>

namespace korz
{

template <class T> class Required
{
  public:
    explicit Required(const char *name) : name_(name) {}
    Required &operator=(T value)
    {
        value_ = std::move(value);
        given_ = true;
        return *this;
    }
    const T &get() const
    {
        if (!given_)
            throw std::logic_error(std::string("the desk gave no ") + name_);
        return value_;
    }
    operator const T &() const { return get(); }
    const T *operator->() const { return &get(); }
    bool given() const { return given_; }
    const char *name() const { return name_; }

  private:
    const char *name_;
    T value_{};
    bool given_ = false;
};

// std::logic_error naming the profile and the first value not given.
template <class... Values> void requireGiven(const char *profile, const Values &...values)
{
    std::string missing;
    ((missing.empty() && !values.given() ? (void)(missing = values.name()) : (void)0), ...);
    if (!missing.empty())
        throw std::logic_error(std::string(profile) + ": the desk gave no " + missing);
}

} // namespace korz
