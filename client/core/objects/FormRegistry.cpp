/*
 * Gives each open function window a four-digit key and finds windows again by key or by tag.
 * TFormList holds the entries in registration order together with a rotating counter.
 * FindTargetForm picks the window a received record is meant for: login replies are matched by
 * tag, and all others by the key inside the record. The free functions forward to plixAP->FormList
 * and behave as an empty registry when there is no environment.
 */
#include "core/objects/FormRegistry.h"

#include "core/objects/TplixAP.h"
#include "core/text/CoreText.h"
#include "core/text/HostRecord.h"
#include "core/text/TextHelpers.h"

#include <algorithm>

namespace korz
{
namespace
{
// Left-pads with '0', for example "7" gives "0007", so keys compare equal whatever their written
// width.
std::string fourDigitKey(const std::string &key)
{
    return PadLeft(key, 4, '0');
}

// Counted keys run from 0001 to 9997; 9998 and 9999 are left to the fixed-key tags.
constexpr int kLastKey = 9997;

// For example, 9997 wraps to 1, and a fresh counter of 0 gives 1.
int nextKeyNumber(int counter)
{
    return counter + 1 > kLastKey ? 1 : counter + 1;
}
} // namespace

bool TFormList::KeyInUse(const std::string &Key) const
{
    const std::string k = fourDigitKey(Key);
    return std::any_of(FormList.begin(), FormList.end(),
                       [&](const TFrmInfo &f) { return f.Key == k; });
}

void TFormList::FormRegistry(int Tag, unsigned char Op, std::string &Key, WindowHandle &Handle)
{
    switch (Op) {
    case frRegister: {
        // Fixed-key windows always get their fixed key, even if it is already held, yet they still
        // advance the counter.
        if (Tag == TagFixedKey9999 || Tag == TagFixedKey9998) {
            FormKeyCounter = nextKeyNumber(FormKeyCounter);
            Key = Tag == TagFixedKey9999 ? "9999" : "9998";
            FormList.push_back(TFrmInfo{Key, Handle, Tag});
            break;
        }
        // A key that an open window still holds is skipped: a reply carrying
        // it must never reach the newer window.
        int counter = FormKeyCounter;
        // 9997 tries visit every counted key once, starting after the counter. For example, with
        // the counter at 5 and 0006 held, the window gets 0007 and the counter becomes 7.
        for (int tries = 0; tries < kLastKey; ++tries) {
            counter = nextKeyNumber(counter);
            const std::string candidate = fourDigitKey(std::to_string(counter));
            if (!KeyInUse(candidate)) {
                FormKeyCounter = counter;
                Key = candidate;
                FormList.push_back(TFrmInfo{Key, Handle, Tag});
                return;
            }
        }
        Key.clear(); // every key is held: the window is refused
        break;
    }
    case frUnregister: {
        const std::string k = fourDigitKey(Key);
        // An entry is removed only when both its handle and its key match, and only the first such
        // entry.
        auto it = std::find_if(FormList.begin(), FormList.end(),
                               [&](const TFrmInfo &f) { return f.Handle == Handle && f.Key == k; });
        if (it != FormList.end())
            FormList.erase(it);
        break;
    }
    case frFindByKey: {
        const std::string k = fourDigitKey(Key);
        Handle = -1;
        // When several windows match, the earliest registered one is returned.
        for (const TFrmInfo &f : FormList)
            if (f.Key == k) {
                Handle = f.Handle;
                break;
            }
        break;
    }
    case frFindByTag:
        Handle = -1;
        for (const TFrmInfo &f : FormList)
            if (f.Tag == Tag) {
                Handle = f.Handle;
                break;
            }
        break;
    default:
        break;
    }
}

WindowHandle TFormList::FindTargetForm(const std::string &Rec)
{
    // A record shorter than 12 characters cannot carry a key and reaches no window.
    if (Rec.size() < 12)
        return -1;
    WindowHandle handle = -1;
    std::string key;
    // Replies to the login window are routed by its tag rather than by a key.
    if (HostRecord::FormID(Rec) == HostRecord::LoginFormID) {
        FormRegistry(TagLoginWindow, frFindByTag, key, handle);
    } else {
        // The key is the four characters that midText takes at offset 9 of the record.
        key = midText(Rec, 9, 4);
        FormRegistry(0, frFindByKey, key, handle);
    }
    return handle;
}

void FormRegistry(int Tag, unsigned char Op, std::string &Key, WindowHandle &Handle)
{
    if (plixAP) {
        plixAP->FormList.FormRegistry(Tag, Op, Key, Handle);
        return;
    }
    // With no environment, lookups still reset Handle to -1, so callers never read a stale handle.
    if (Op == frFindByKey || Op == frFindByTag)
        Handle = -1;
}

WindowHandle FindTargetForm(const std::string &Rec)
{
    return plixAP ? plixAP->FormList.FindTargetForm(Rec) : -1;
}

} // namespace korz
