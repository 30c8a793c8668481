#pragma once
// A folder that one running program keeps to itself: a lock file in it, held
// (flock) for the whole run and let go by the system when the program ends,
// however it ends. The holder writes its process id into the file, so that a
// program refused can say who keeps the folder.
#include <string>

namespace korz
{

class FolderLock
{
  public:
    // path: the lock file, in the folder it keeps.
    explicit FolderLock(std::string path);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    enum class Claim {
        Taken,      // this process keeps the folder now
        Held,       // another keeps it (holder())
        Unavailable // no lock file can be had there (why())
    };
    // Asked once, without waiting.
    Claim claim();
    // The process that keeps the folder, as it wrote itself (0 unknown).
    int holder() const { return holder_; }
    const std::string &why() const { return why_; }
    const std::string &path() const { return path_; }

  private:
    std::string path_;
    int fd_ = -1;
    bool taken_ = false;
    int holder_ = 0;
    std::string why_;
};

} // namespace korz
