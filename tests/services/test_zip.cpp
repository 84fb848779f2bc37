// The zip archive wrapper over libzip: new and extended archives, stripped folder
// names, comments, passwords, and failures that leave the old archive whole.
#include "services/ZRBZIP.h"

#include "core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <fstream>

namespace sirko {
namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder with the prefix "zip-", so archives and source files
// never meet those of another test.
struct ZipTest : ::testing::Test {
    testing::TempFolder mappe{"zip-"};
    // Fil writes the content and returns the full path, which the tests assign to Files. It
    // creates parent folders first, so names such as "ut/en.txt" work. The ofstream is a
    // temporary, so it is flushed and closed at the end of its statement, before the path is
    // returned.
    std::string Fil(const std::string& navn, const std::string& innhold) {
        const std::string sti = (mappe.Path() / navn).string();
        fs::create_directories(fs::path(sti).parent_path());
        std::ofstream(sti, std::ios::binary) << innhold;
        return sti;
    }
    std::string Arkiv() const { return (mappe.Path() / "a.zip").string(); }
    // Kommentar reads the comment straight through libzip rather than through the wrapper, so it
    // checks what is on disk. A null comment reads as an empty string, and zip_discard closes the
    // archive without writing anything back.
    std::string Kommentar() {
        int kode = 0;
        zip_t* za = zip_open(Arkiv().c_str(), ZIP_RDONLY, &kode);
        const char* k = zip_get_archive_comment(za, nullptr, 0);
        std::string tekst = k ? k : "";
        zip_discard(za);
        return tekst;
    }
};

// The steps depend on each other. LagNy with en.txt, then Oppdater with to.txt, gives both
// entries. A second Oppdater with new content for en.txt replaces that entry. The final LagNy
// throws everything away and leaves only tre.txt.
TEST_F(ZipTest, NewReplacesAndUpdateKeepsOtherEntries) {
    TZRBZip zip;
    zip.ZipFileName = Arkiv();
    zip.Files = Fil("ut/en.txt", "1");
    zip.LagNy();
    zip.Files = Fil("to.txt", "22");
    zip.Oppdater();
    EXPECT_EQ(TZRBZip::Innhold(Arkiv()), (std::vector<std::string>{"en.txt", "to.txt"}))
        << "folder names are stripped";
    zip.Files = Fil("ut/en.txt", "111");
    zip.Oppdater();
    EXPECT_EQ(TZRBZip::LesFil(Arkiv(), "en.txt"), "111") << "an entry of the same name is replaced";
    zip.Files = Fil("tre.txt", "3");
    zip.LagNy();
    EXPECT_EQ(TZRBZip::Innhold(Arkiv()), std::vector<std::string>{"tre.txt"});
}

TEST_F(ZipTest, CommentPasswordAndFullPath) {
    TZRBZip zip;
    zip.ZipFileName = Arkiv();
    zip.Files = Fil("mappe/fil.txt", "hemmelig");
    zip.Comment = "   ";
    zip.LagNy();
    EXPECT_EQ(Kommentar(), "") << "a blank comment is not written";
    zip.Comment = "Sikkerhetskopi";
    zip.Password = "pw";
    zip.StoreFullPath = true;
    zip.LagNy();
    EXPECT_EQ(Kommentar(), "Sikkerhetskopi");
    // relative_path drops only the root, so for example "/tmp/zip-x/mappe/fil.txt" is expected as
    // the entry "tmp/zip-x/mappe/fil.txt", with forward slashes.
    const std::string navn = fs::path(zip.Files).relative_path().generic_string();
    EXPECT_EQ(TZRBZip::Innhold(Arkiv()), std::vector<std::string>{navn});
    EXPECT_THROW(TZRBZip::LesFil(Arkiv(), navn), EZRBZipError) << "encrypted without password";
    EXPECT_EQ(TZRBZip::LesFil(Arkiv(), navn, "pw"), "hemmelig");
}

// melding returns the EZRBZipError text, or "(no error)" when nothing is thrown, so a missing
// throw fails as a plain mismatch. Any other exception type escapes and fails the test.
TEST_F(ZipTest, FailuresCarryTheMessageAndKeepTheOldArchive) {
    TZRBZip zip;
    auto melding = [&](auto operasjon) {
        try {
            operasjon();
        } catch (const EZRBZipError& e) {
            return std::string(e.what());
        }
        return std::string("(no error)");
    };
    // The name is checked before the files. LagNy with neither set reports the missing name, and
    // Oppdater with only the name set reports the missing files.
    EXPECT_EQ(melding([&] { zip.LagNy(); }), "Du må angi et navn på ZIP filen.");
    zip.ZipFileName = Arkiv();
    EXPECT_EQ(melding([&] { zip.Oppdater(); }),
              "Du må angi navn på filene som skal være med i Zip filen.");
    zip.Files = Fil("en.txt", "1");
    // A valid archive holding en.txt is made first, so the failing LagNy below can be shown to
    // leave it untouched.
    zip.LagNy();
    zip.Files = (mappe.Path() / "finnesikke.txt").string();
    EXPECT_EQ(melding([&] { zip.LagNy(); }), zip.Files + ": Filen finnes ikke");
    EXPECT_EQ(TZRBZip::Innhold(Arkiv()), std::vector<std::string>{"en.txt"});
    // After a failure no sibling file named archive + ".ny" may be left behind.
    EXPECT_FALSE(fs::exists(Arkiv() + ".ny"));
    // An archive name taken by a folder: the new archive cannot be renamed into place.
    const std::string opptatt = (mappe.Path() / "opptatt.zip").string();
    fs::create_directories(opptatt + "/innhold");
    zip.ZipFileName = opptatt;
    zip.Files = Fil("en.txt", "1");
    // The expected text is the archive path followed by the platform's own wording for
    // is_a_directory, so it holds on any system.
    EXPECT_EQ(melding([&] { zip.LagNy(); }),
              opptatt + ": " + std::make_error_code(std::errc::is_a_directory).message());
    EXPECT_FALSE(fs::exists(opptatt + ".ny"));
    // The .zip name holds plain text. Oppdater has to open it as an existing archive, and it
    // reports libzip's message after the path.
    Fil("ikkezip.zip", "dette er ikke en zip-fil");
    zip.ZipFileName = (mappe.Path() / "ikkezip.zip").string();
    zip.Files = Fil("to.txt", "2");
    EXPECT_EQ(melding([&] { zip.Oppdater(); }), zip.ZipFileName + ": Not a zip archive");
}

} // namespace
} // namespace sirko
