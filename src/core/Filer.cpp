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

[[noreturn]] void FailOn(const std::string& what, const std::string& name, int error) {
    throw EInOutError(what + " " + name + ": " + std::strerror(error));
}

void Sync(const std::string& name, int flags) {
    const int fd = open(name.c_str(), flags | O_CLOEXEC);
    if (fd < 0) FailOn("Kan ikke åpne", name, errno);
    const int rc = fsync(fd);
    const int error = errno;
    close(fd);
    if (rc != 0) FailOn("Kan ikke skrive til disken:", name, error);
}

} // namespace

void SyncFile(const std::string& file) {
    Sync(file, O_RDONLY);
}

void SyncFolder(const std::string& folder) {
    Sync(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY);
}

void WriteFileBytes(const std::string& file, std::string_view bytes) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) FailOn("Kan ikke opprette filen", file, errno);
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            close(fd);
            FailOn("Kan ikke skrive filen", file, error);
        }
        written += static_cast<size_t>(n);
    }
    // A full disk may only show when the data reaches it.
    const int rc = fsync(fd);
    const int error = errno;
    if (close(fd) != 0 && rc == 0) FailOn("Kan ikke skrive filen", file, errno);
    if (rc != 0) FailOn("Kan ikke skrive filen", file, error);
}

void CreateEmptyFile(const std::string& file) {
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) FailOn("Kan ikke opprette filen", file, errno);
    if (close(fd) != 0) FailOn("Kan ikke opprette filen", file, errno);
}

std::string WorkingNameOf(const std::string& finalName) {
    const std::filesystem::path path(finalName);
    // Appended piece by piece: "." + a temporary string trips a false -Wrestrict in GCC 12.
    std::string name = ".";
    name += path.filename().string();
    name += ".skrives";
    return (path.parent_path() / name).string();
}

bool CopyWhole(const std::string& from, const std::string& to, TFolderSync folderSync) {
    const std::string working = WorkingNameOf(to);
    try {
        std::error_code ec;
        std::filesystem::copy_file(from, working, std::filesystem::copy_options::overwrite_existing,
                                   ec);
        if (ec)
            throw EInOutError("Kan ikke kopiere " + from + " til " + working + ": " + ec.message());
        SyncFile(working);
        const bool moved = RenameNoReplace(working, to);
        if (!moved) std::filesystem::remove(working, ec);
        if (folderSync == TFolderSync::Now)
            SyncFolder(std::filesystem::path(to).parent_path().string());
        return moved;
    } catch (...) {
        std::error_code ec;
        std::filesystem::remove(working, ec);
        throw;
    }
}

void RenameReplacing(const std::string& from, const std::string& to, TFolderSync folderSync) {
    if (std::rename(from.c_str(), to.c_str()) != 0) Fail(from, to, errno);
    if (folderSync == TFolderSync::Now)
        SyncFolder(std::filesystem::path(to).parent_path().string());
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
