// renameat2 with RENAME_NOREPLACE where the file system has it; elsewhere a hard link
// (which fails on an existing name just as atomically) followed by removing the old name.
#include "Filer.h"

#include "Exceptions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace sirko {

namespace {

[[noreturn]] void Fail(const std::string& from, const std::string& to, int error) {
    throw EInOutError("Kan ikke gi filen " + from + " navnet " + to + ": " + std::strerror(error));
}

} // namespace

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
