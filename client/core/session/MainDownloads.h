#pragma once
// The main window's downloads, one fetch at a time per file. Every file the
// main window fetches (at the login, on the keep-alive tick and on the host's
// notices) is asked for here. The file channel writes a fetch beside its file
// and puts it in place whole when it ends, so the file is never emptied or
// removed before; notices that come while a fetch of the file is under way
// fold into one more fetch after it, however many they are: a burst costs
// each notice a lookup, never a transfer or a read of the file.
#include <map>
#include <string>

namespace korz
{

class MainDownloads
{
  public:
    // Asks for the file under the main window's key, or, while a fetch of
    // it is under way, for one more after it. False (nothing asked for) when
    // the path's file part is not a plain name: no fetch will end.
    bool Fetch(const std::string &FileCode, const std::string &LocalPath);
    // A completion of the main window's with this code: the oldest fetch of
    // that code has ended (the channel serves them in turn), and the one
    // folded behind it is asked for now.
    void Ended(const std::string &FileCode);
    // The file channel's queued requests were dropped (a new channel):
    // nothing is under way.
    void Forget();

    // Whether one more fetch of the file is folded after the one under way.
    bool Pending(const std::string &LocalPath) const;

  private:
    struct Fetching {
        std::string Code;        // of the fetch under way
        unsigned long Asked = 0; // its turn among the fetches asked for
        bool Next = false;       // one more folded after it
        std::string NextCode;
    };
    std::map<std::string, Fetching> files_; // by local path
    unsigned long asked_ = 0;
};

} // namespace korz
