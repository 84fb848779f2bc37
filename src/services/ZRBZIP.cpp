// libzip behind the zip archive wrapper.
#include "ZRBZIP.h"

#include "core/Text.h"

#include <zip.h>

#include <filesystem>
#include <memory>

namespace fs = std::filesystem;

namespace sirko {

namespace {

// The deflate level given to every entry.
constexpr int kKompresjon = 5;

// The text of the archive's last libzip error.
std::string ZipFeil(zip_t* za) {
    return zip_error_strerror(zip_get_error(za));
}

// A failed zip_open leaves no archive to ask, only a code, so a temporary zip_error_t turns the
// code into text and is then released.
std::string OpenFeil(int kode) {
    zip_error_t e;
    zip_error_init_with_code(&e, kode);
    std::string tekst = zip_error_strerror(&e);
    zip_error_fini(&e);
    return tekst;
}

// Closes or discards an archive that was not closed explicitly.
struct TArkiv {
    zip_t* za = nullptr;
    ~TArkiv() {
        // zip_discard frees the archive without writing, so a throw before zip_close leaves the
        // target file as it was.
        if (za) zip_discard(za);
    }
};

} // namespace

std::vector<TZRBZip::TFil> TZRBZip::FilListe() const {
    std::vector<TFil> filer;
    auto navn = [&](const fs::path& sti) {
        // Without StoreFullPath only the file name is stored. With it, relative_path drops the
        // root, so "/data/a.txt" is stored as "data/a.txt".
        if (!StoreFullPath) return sti.filename().string();
        std::string s = sti.relative_path().generic_string();
        return s;
    };
    for (const std::string& raa : SplitString(Files, ';')) {
        const std::string element = Trim(raa);
        if (element.empty()) continue;
        const fs::path sti(element);
        std::error_code ec;
        // The error code is ignored: a path that cannot be examined counts as no folder and is
        // taken as a file, which Arkiver then refuses.
        if (fs::is_directory(sti, ec)) {
            auto legg = [&](const fs::directory_entry& e) {
                if (e.is_regular_file())
                    filer.push_back({e.path().string(),
                                     StoreFullPath ? navn(e.path())
                                                   : fs::relative(e.path(), sti).generic_string()});
            };
            // These iterators take no error code, so an unreadable folder throws
            // std::filesystem::filesystem_error rather than EZRBZipError.
            if (RecurseSubDirs)
                for (const auto& e : fs::recursive_directory_iterator(sti))
                    legg(e);
            else
                for (const auto& e : fs::directory_iterator(sti))
                    legg(e);
            continue;
        }
        filer.push_back({sti.string(), navn(sti)});
    }
    return filer;
}

void TZRBZip::Arkiver(const std::string& maal, bool ny) {
    int kode = 0;
    TArkiv arkiv;
    // With ny, ZIP_TRUNCATE empties an existing file; without it, an existing archive is opened
    // with its entries, or a new one is created.
    arkiv.za = zip_open(maal.c_str(), ZIP_CREATE | (ny ? ZIP_TRUNCATE : 0), &kode);
    if (!arkiv.za) throw EZRBZipError(ZipFileName + ": " + OpenFeil(kode));
    for (const TFil& fil : FilListe()) {
        std::error_code ec;
        if (!fs::is_regular_file(fil.Sti, ec)) throw EZRBZipError(fil.Sti + ": Filen finnes ikke");
        zip_source_t* kilde = zip_source_file(arkiv.za, fil.Sti.c_str(), 0, -1);
        if (!kilde) throw EZRBZipError(fil.Sti + ": " + ZipFeil(arkiv.za));
        const zip_int64_t indeks =
            zip_file_add(arkiv.za, fil.Navn.c_str(), kilde, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
        if (indeks < 0) {
            // After a failed add the source still belongs to the caller and must be freed here;
            // after a successful add the archive owns it.
            zip_source_free(kilde);
            throw EZRBZipError(fil.Sti + ": " + ZipFeil(arkiv.za));
        }
        const auto i = static_cast<zip_uint64_t>(indeks);
        // Compression and encryption are set per entry; a password that is blank after trimming
        // leaves entries unencrypted.
        if (zip_set_file_compression(arkiv.za, i, ZIP_CM_DEFLATE, kKompresjon) < 0 ||
            (!Trim(Password).empty() &&
             zip_file_set_encryption(arkiv.za, i, ZIP_EM_AES_256, Password.c_str()) < 0))
            throw EZRBZipError(fil.Sti + ": " + ZipFeil(arkiv.za));
    }
    if (!Trim(Comment).empty() &&
        zip_set_archive_comment(arkiv.za, Comment.c_str(),
                                static_cast<zip_uint16_t>(Comment.size())) < 0)
        throw EZRBZipError(ZipFileName + ": " + ZipFeil(arkiv.za));
    // On a failed close the archive stays open, so its error can still be read and TArkiv discards
    // it.
    if (zip_close(arkiv.za) < 0) throw EZRBZipError(ZipFileName + ": " + ZipFeil(arkiv.za));
    // A successful zip_close frees the archive, so the pointer is cleared to keep the destructor
    // from discarding it again.
    arkiv.za = nullptr;
}

void TZRBZip::LagNy() {
    if (Trim(ZipFileName).empty()) throw EZRBZipError("Du må angi et navn på ZIP filen.");
    if (Trim(Files).empty())
        throw EZRBZipError("Du må angi navn på filene som skal være med i Zip filen.");
    const std::string midlertidig = ZipFileName + ".ny";
    std::error_code ec;
    // A leftover ".ny" file from an earlier run is removed first; a failure to remove it is
    // ignored.
    fs::remove(midlertidig, ec);
    try {
        Arkiver(midlertidig, true);
    } catch (...) {
        fs::remove(midlertidig, ec);
        throw;
    }
    // The rename replaces an existing archive of that name, so the old archive is touched only
    // after the new one is complete.
    fs::rename(midlertidig, ZipFileName, ec);
    if (ec) {
        // The rename's error is the one to report, not that of cleaning up after it.
        std::error_code ryddet;
        fs::remove(midlertidig, ryddet);
        throw EZRBZipError(ZipFileName + ": " + ec.message());
    }
}

void TZRBZip::Oppdater() {
    if (Trim(ZipFileName).empty()) throw EZRBZipError("Du må angi et navn på ZIP filen.");
    if (Trim(Files).empty())
        throw EZRBZipError("Du må angi navn på filene som skal være med i Zip filen.");
    Arkiver(ZipFileName, false);
}

std::vector<std::string> TZRBZip::Innhold(const std::string& zipFileName) {
    int kode = 0;
    TArkiv arkiv;
    // ZIP_CHECKCONS makes libzip check the archive's consistency when opening it, so a damaged
    // archive fails here.
    arkiv.za = zip_open(zipFileName.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &kode);
    if (!arkiv.za) throw EZRBZipError(zipFileName + ": " + OpenFeil(kode));
    std::vector<std::string> navn;
    const zip_int64_t antall = zip_get_num_entries(arkiv.za, 0);
    for (zip_int64_t i = 0; i < antall; ++i)
        navn.emplace_back(zip_get_name(arkiv.za, static_cast<zip_uint64_t>(i), 0));
    return navn;
}

std::string TZRBZip::LesFil(const std::string& zipFileName, const std::string& entryName,
                            const std::string& password) {
    int kode = 0;
    TArkiv arkiv;
    arkiv.za = zip_open(zipFileName.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &kode);
    if (!arkiv.za) throw EZRBZipError(zipFileName + ": " + OpenFeil(kode));
    zip_stat_t st;
    // The stat gives the entry's uncompressed size, which sizes the buffer read below.
    if (zip_stat(arkiv.za, entryName.c_str(), 0, &st) < 0)
        throw EZRBZipError(zipFileName + ": " + ZipFeil(arkiv.za));
    zip_file_t* fil = zip_fopen_encrypted(arkiv.za, entryName.c_str(), 0,
                                          password.empty() ? nullptr : password.c_str());
    if (!fil) throw EZRBZipError(zipFileName + ": " + ZipFeil(arkiv.za));
    std::string data(static_cast<size_t>(st.size), '\0');
    const zip_int64_t lest = zip_fread(fil, data.data(), st.size);
    // The error text is taken before zip_fclose frees the file that holds it.
    const std::string feil = lest < 0 ? zip_error_strerror(zip_file_get_error(fil)) : "";
    zip_fclose(fil);
    // A short read counts as a failure as well; it has no libzip message, so "Lesefeil" is
    // reported.
    if (lest < 0 || static_cast<zip_uint64_t>(lest) != st.size)
        throw EZRBZipError(zipFileName + ": " + (feil.empty() ? "Lesefeil" : feil));
    return data;
}

} // namespace sirko
