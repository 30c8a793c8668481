#pragma once
// The window registry: every open function window under a four-digit key, so
// that a reply finds the window that sent the request.
#include "platform/WindowHandles.h"

#include <string>
#include <vector>

namespace korz
{

struct TFrmInfo {
    std::string Key; // four digits
    WindowHandle Handle = 0;
    int Tag = 0; // kind of window
};

enum FormRegistryOp : unsigned char {
    frRegister = 0,
    frUnregister = 1,
    frFindByKey = 2,
    frFindByTag = 3,
};

// Fixed keys: tag 7 and tag 70 windows always get these, however many are open.
constexpr int TagFixedKey9999 = 7;
constexpr int TagFixedKey9998 = 70;
constexpr int TagLoginWindow = 85;

// The registry's state; the environment object owns one.
class TFormList
{
  public:
    // One entry point for the four operations (see FormRegistryOp).
    // Lookups give -1 when no window matches. frRegister skips the keys that
    // registered windows hold; with all 9997 held it registers nothing and
    // gives an empty key.
    void FormRegistry(int Tag, unsigned char Op, std::string &Key, WindowHandle &Handle);
    // The handle of the window a received record is addressed to; -1 when none.
    WindowHandle FindTargetForm(const std::string &Rec);
    bool KeyInUse(const std::string &Key) const;

    const std::vector<TFrmInfo> &Items() const { return FormList; }
    int KeyCounter() const { return FormKeyCounter; }

  private:
    std::vector<TFrmInfo> FormList; // registration order
    int FormKeyCounter = 0;
};

// The same on the environment's registry (plixAP->FormList); without an
// environment, lookups give -1 and nothing is registered.
void FormRegistry(int Tag, unsigned char Op, std::string &Key, WindowHandle &Handle);
WindowHandle FindTargetForm(const std::string &Rec);

} // namespace korz
