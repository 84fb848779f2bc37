// Renaming without replacing: the step that lets a file appear under its final name
// only when whole, and never over a file another process put there first; copying
// whole; renaming with replacing, by which a new version of a file takes the old one's
// place in one step.
#include "CoreTestSupport.h"
#include "core/Exceptions.h"
#include "core/Filer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <unistd.h>

namespace sirko {
namespace {

// Reads the whole file as bytes, so line endings and non-ASCII text compare unchanged.
std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RenameNoReplace, MovesToAFreeNameAndNeverReplacesAnExistingFile) {
    testing::TempFolder folder("zfiler-");
    const auto ours = folder.Path() / "Sirko.db.new42";
    const auto target = folder.Path() / "Sirko.db";
    std::ofstream(ours) << "ours";
    std::ofstream(target) << "theirs";

    // The target exists, so the rename returns false and leaves both files as they were.
    EXPECT_FALSE(RenameNoReplace(ours.string(), target.string()));
    EXPECT_EQ(Read(target), "theirs");
    EXPECT_EQ(Read(ours), "ours");

    std::filesystem::remove(target);
    // With the target gone, the same call succeeds and the source name no longer exists.
    EXPECT_TRUE(RenameNoReplace(ours.string(), target.string()));
    EXPECT_EQ(Read(target), "ours");
    EXPECT_FALSE(std::filesystem::exists(ours));
}

TEST(RenameNoReplace, OtherFailuresRaiseWithBothNames) {
    testing::TempFolder folder("zfiler-");
    const std::string missing = (folder.Path() / "missing").string();
    const std::string target = (folder.Path() / "target").string();
    try {
        // A missing source is not the "target exists" case, so it raises instead of returning
        // false. The message holds both names and the system's text for the cause.
        RenameNoReplace(missing, target);
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Kan ikke gi filen " + missing + " navnet " + target +
                                   ": No such file or directory");
    }
}

TEST(RenameReplacing, ReplacesAnExistingFileInOneStep) {
    testing::TempFolder folder("zfiler-");
    const auto ny = folder.Path() / ".fil.xml.skrives";
    const auto target = folder.Path() / "fil.xml";
    std::ofstream(target) << "old";
    std::ofstream(ny) << "new";

    // The existing target takes the new file's content, and the working name is gone.
    RenameReplacing(ny.string(), target.string());
    EXPECT_EQ(Read(target), "new");
    EXPECT_FALSE(std::filesystem::exists(ny));

    // A free name works as well.
    const auto annen = folder.Path() / "annen.xml";
    std::ofstream(ny) << "second";
    // RenameReplacing also works when the target name is free.
    RenameReplacing(ny.string(), annen.string());
    EXPECT_EQ(Read(annen), "second");
}

TEST(RenameReplacing, FailuresRaiseWithTheNamesAndLeaveTheTarget) {
    testing::TempFolder folder("zfiler-");
    const std::string missing = (folder.Path() / "missing").string();
    const std::string target = (folder.Path() / "target").string();
    std::ofstream(target) << "keep";
    try {
        RenameReplacing(missing, target);
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Kan ikke gi filen " + missing + " navnet " + target +
                                   ": No such file or directory");
    }
    // A failed rename leaves the target's content untouched.
    EXPECT_EQ(Read(target), "keep");

    const std::string noFolder = (folder.Path() / "no" / "such").string();
    // SyncFolder on a folder that does not exist raises EInOutError.
    EXPECT_THROW(SyncFolder(noFolder), EInOutError);
}

TEST(CopyWhole, CopiesUnderItsNameOnlyWhenFreeAndLeavesNoWorkingCopy) {
    testing::TempFolder folder("zfiler-");
    const auto source = folder.Path() / "QYDazirazuz1.xml";
    const auto out = folder.Path() / "ut";
    std::filesystem::create_directory(out);
    std::ofstream(source) << "posting";

    // The copy succeeds under the final name when that name is free.
    EXPECT_TRUE(CopyWhole(source.string(), (out / "QYDazirazuz1.xml").string()));
    EXPECT_EQ(Read(out / "QYDazirazuz1.xml"), "posting");
    std::ofstream(source) << "changed";
    // Even with new source content, the second copy returns false and the first copy's content
    // stays.
    EXPECT_FALSE(CopyWhole(source.string(), (out / "QYDazirazuz1.xml").string()))
        << "an existing file is never replaced";
    EXPECT_EQ(Read(out / "QYDazirazuz1.xml"), "posting");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), 1)
        << "no working copy stays behind";
    // The working name is the file name with a leading point and a ".skrives" suffix, in the same
    // folder.
    EXPECT_EQ(WorkingNameOf((out / "a.xml").string()), (out / ".a.xml.skrives").string());

    // A folder that does not exist: an error naming the working copy, nothing left.
    EXPECT_THROW(CopyWhole(source.string(), (folder.Path() / "mangler" / "a.xml").string()),
                 EInOutError);
}

// A full disk is reported as the system says it, not as an unknown error.
TEST(WriteFileBytes, WritesTheWholeContentAndReportsTheSystemsCause) {
    // The process id keeps the name apart from other test runs writing at the same time.
    const auto fil =
        std::filesystem::temp_directory_path() / ("skriv-" + std::to_string(::getpid()));
    WriteFileBytes(fil.string(), "første\nandre");
    EXPECT_EQ(Read(fil), "første\nandre");
    std::filesystem::remove(fil);
    try {
        // Writes to /dev/full fail with ENOSPC. The message carries the file name and strerror's
        // text for that error rather than a generic one.
        WriteFileBytes("/dev/full", std::string(100000, 'x'));
        ADD_FAILURE() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Kan ikke skrive filen /dev/full: " + std::string(std::strerror(ENOSPC)));
    }
}

} // namespace
} // namespace sirko
