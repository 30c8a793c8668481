// korzgw's hold on its store folder for the whole run: an exclusive flock()
// on the folder's lock file, taken before anything there is read or written.
// Two korzgw on one store would each write the day as only they know it, and
// a crash of either would lose what the other told; so the second one does
// not start, and touches nothing there. The lock file names the holder's pid
// once its start is accepted (a start refused later, for a damaged day store,
// leaves the file as it was).
#ifndef KORZGW_STORELOCK_H
#define KORZGW_STORELOCK_H

#include <string>

namespace korzgw
{

class StoreLock
{
  public:
    // The lock file in a store folder.
    static const char *const kFileName;

    StoreLock() = default;
    // Lets go of the store.
    ~StoreLock();
    StoreLock(const StoreLock &) = delete;
    StoreLock &operator=(const StoreLock &) = delete;

    // Makes the folder where it is missing and holds its lock; false with
    // the reason (another korzgw holds it: the folder and its pid, when the
    // lock file names one still running; a lock file that is a symbolic
    // link or anything but a plain file, which it never writes through).
    bool take(const std::string &folder, std::string &error);
    // The lock file names this process as the holder, for the refusal of a
    // second start.
    void nameHolder();

  private:
    int fd_ = -1;
};

} // namespace korzgw

#endif
