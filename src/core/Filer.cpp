// Renaming without replacing: renameat2 with RENAME_NOREPLACE where the file system has
// it; elsewhere a hard link (which fails on an existing name just as atomically) followed
// by removing the old name. Renaming with replacing: rename(2), then an fsync of the
// folder, which is what makes a new name durable on Linux file systems.
#include "Filer.h"

#include "Exceptions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace sirko {

namespace {

[[noreturn]] void Fail(const std::string& from, const std::string& to, int error) {
    throw EInOutError("Kan ikke gi filen " + from + " navnet " + to + ": " + std::strerror(error));
}

} // namespace

void SyncFolder(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw EInOutError("Kan ikke åpne mappen " + folder + ": " + std::strerror(errno));
    const int result = fsync(fd);
    const int error = errno;
    close(fd);
    if (result != 0)
        throw EInOutError("Kan ikke skrive mappen " + folder +
                          " til disken: " + std::strerror(error));
}

void RenameReplacing(const std::string& from, const std::string& to) {
    if (std::rename(from.c_str(), to.c_str()) != 0) Fail(from, to, errno);
    const std::filesystem::path folder = std::filesystem::path(to).parent_path();
    SyncFolder(folder.empty() ? std::string(".") : folder.string());
}

bool RenameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    if (errno != EINVAL && errno != ENOSYS) Fail(from, to, errno);
    // The file system cannot rename without replacing.
    if (link(from.c_str(), to.c_str()) != 0) {
        if (errno == EEXIST) return false;
        Fail(from, to, errno);
    }
    unlink(from.c_str());
    return true;
}

} // namespace sirko
