// The way korzgw's database reaches the disk: a thin layer over SQLite's own
// (the platform's default VFS) that korzgw registers as "korzgw".
// - Each step of a commit and of a checkpoint is a fault point (libfiu,
//   GatewayIo's storeFault()): "db/open" (a file of the database opened),
//   "db/write" (a commit's pages written to the write-ahead log or a
//   journal, the log's header first when it starts afresh), "db/sync" (the
//   log synced: its header's when it starts afresh, then the commit's),
//   "db/checkpoint" (the log's pages written into the database file, or it
//   synced), "db/truncate" (a file cut to its size after a checkpoint) and
//   "db/delete" (the log removed at a clean stop).
// - Every page of the database file carries a checksum of its own in the
//   page's last eight bytes (space the database keeps for it), written with
//   the page and checked at every read: a page changed by anything but korzgw
//   (a salted byte, a file cut short, another program's write) is refused as
//   damage, never read as data.
#ifndef KORZGW_KEPTVFS_H
#define KORZGW_KEPTVFS_H

#include <string>

namespace korzgw
{

namespace KeptVfs
{

// The VFS's name for sqlite3_open_v2().
const char *name();
// Registers it (once; later calls do nothing): false with the reason.
bool install(std::string &why);
// The bytes each page keeps for its checksum (SQLITE_FCNTL_RESERVE_BYTES of
// a new database).
const int kReservedBytes = 8;

// What went wrong since the last call (each is cleared when asked): the
// first page of a database file whose checksum did not hold (0: none), a
// sync of the log or a journal that failed (what is on disk is then not
// known), and the system's error of the last step a fault point failed.
long long takeDamagedPage();
bool takeFailedSync();
int takeLastError();

} // namespace KeptVfs

} // namespace korzgw

#endif
