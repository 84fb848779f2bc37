// File operations that the program's safety rests on: a file appears under its final
// name only when it is whole, and never replaces one that another process has put
// there meanwhile (two first runs on a fresh program folder, a posting file that is
// already waiting).
#pragma once

#include <string>

namespace sirko {

// Gives the file `from` the name `to` in one step unless `to` exists already: then
// nothing changes and the answer is false. Both names must be on one file system.
// Raises EInOutError for any other failure.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Gives the file `from` the name `to` in one step, replacing a file of that name, and
// then syncs the folder of `to`, so that after a crash the folder holds either the old
// file or the whole new one under that name. `from` should already be synced (see
// TXMLWriter::SyncOnClose). Both names must be on one file system. Raises EInOutError.
void RenameReplacing(const std::string& from, const std::string& to);

// Writes the folder's entries (names created, renamed or removed in it) to the disk.
// Raises EInOutError.
void SyncFolder(const std::string& folder);

} // namespace sirko
