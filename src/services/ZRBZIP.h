// The zip archive wrapper: puts named files into a zip archive (PKZIP format) through
// libzip, with the options the program uses: archive comment, password (AES-256),
// folder names stored or stripped, recursion into named folders. The definition
// import archives every delivered file with it into BACKUP/.
//
// Failures raise EZRBZipError with libzip's own message. LagNy builds the new archive
// beside the old one and renames it into place, so a failure never destroys the old
// archive; Oppdater relies on libzip, which also writes a new file and renames it.
#pragma once

#include "core/Exceptions.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sirko {

class EZRBZipError : public Exception {
public:
    using Exception::Exception;
};

class TZRBZip {
public:
    std::string ZipFileName;
    // One path or several separated by ";".
    std::string Files;
    std::string Comment;
    std::string Password;
    bool RecurseSubDirs = false;
    bool StoreFullPath = false;
    bool Quiet = true; // libzip never asks; kept for callers that set it

    // A new archive with Files, replacing an existing one only once it is complete.
    void LagNy();
    // Adds Files to the archive, creating it when it does not exist; entries of the
    // same name are replaced, other entries kept.
    void Oppdater();

    // The names of the archive's entries, in archive order.
    static std::vector<std::string> Innhold(const std::string& zipFileName);
    // The bytes of one entry; raises EZRBZipError when the entry is missing or damaged.
    static std::string LesFil(const std::string& zipFileName, const std::string& entryName,
                              const std::string& password = "");

private:
    void Arkiver(const std::string& maal, bool ny);
    struct TFil {
        std::string Sti;
        std::string Navn;
    };
    std::vector<TFil> FilListe() const;
};

} // namespace sirko
