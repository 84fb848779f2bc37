// File operations that the program's safety rests on: a file appears under its final
// name only when it is whole, and never replaces one that another process has put
// there meanwhile (two first runs on a fresh program folder, a posting file that is
// already waiting).
#pragma once

#include <string>
#include <string_view>

namespace sirko {

// Gives the file `from` the name `to` in one step unless `to` exists already: then
// nothing changes and the answer is false. Both names must be on one file system.
// Raises EInOutError for any other failure.
bool RenameNoReplace(const std::string& from, const std::string& to);

// Forces the file's content, or the folder's list of names, to the disk. Raises
// EInOutError naming the file when it cannot.
void SyncFile(const std::string& file);
void SyncFolder(const std::string& folder);

// The name a file gets while it is being written beside `finalName`: hidden (a leading
// "."), with the suffix ".skrives", so that nothing that picks up files by pattern or
// extension sees it before it is whole.
std::string WorkingNameOf(const std::string& finalName);

// Whether a step that names a file syncs the folder's list of names itself, or leaves
// that to its caller, who syncs the folder once after a batch of files.
enum class TFolderSync { Now, ByCaller };

// Copies `from` to `to` so that `to` appears only whole and synced: written under its
// working name, synced, then given its name unless a file of that name exists (false:
// nothing is changed and the working copy is removed). Raises EInOutError for any
// failure (a full disk, a missing or unwritable folder); no working copy stays behind.
bool CopyWhole(const std::string& from, const std::string& to,
               TFolderSync folderSync = TFolderSync::Now);

// Writes `bytes` as the whole content of `file` (created or emptied) and syncs it. Raises
// EInOutError naming the file and the system's own cause ("No space left on device").
void WriteFileBytes(const std::string& file, std::string_view bytes);

// Creates `file` empty (or empties it). Its name is all it says, so nothing but the
// folder's list of names needs syncing: the caller's SyncFolder makes it last.
void CreateEmptyFile(const std::string& file);

// Gives the file `from` the name `to` in one step, replacing a file of that name, and
// then syncs the folder of `to` (unless its caller does), so that after a crash the
// folder holds either the old file or the whole new one under that name. `from` should
// already be synced (see TXMLWriter::SyncOnClose). Both names must be on one file
// system. Raises EInOutError.
void RenameReplacing(const std::string& from, const std::string& to,
                     TFolderSync folderSync = TFolderSync::Now);

} // namespace sirko
