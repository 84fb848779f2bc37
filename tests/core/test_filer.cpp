// Renaming without replacing: the step that lets a file appear under its final name
// only when whole, and never over a file another process put there first.
#include "CoreTestSupport.h"
#include "core/Exceptions.h"
#include "core/Filer.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace sirko {
namespace {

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

    EXPECT_FALSE(RenameNoReplace(ours.string(), target.string()));
    EXPECT_EQ(Read(target), "theirs");
    EXPECT_EQ(Read(ours), "ours");

    std::filesystem::remove(target);
    EXPECT_TRUE(RenameNoReplace(ours.string(), target.string()));
    EXPECT_EQ(Read(target), "ours");
    EXPECT_FALSE(std::filesystem::exists(ours));
}

TEST(RenameNoReplace, OtherFailuresRaiseWithBothNames) {
    testing::TempFolder folder("zfiler-");
    const std::string missing = (folder.Path() / "missing").string();
    const std::string target = (folder.Path() / "target").string();
    try {
        RenameNoReplace(missing, target);
        FAIL() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_EQ(e.Message(), "Kan ikke gi filen " + missing + " navnet " + target +
                                   ": No such file or directory");
    }
}

TEST(CopyWhole, CopiesUnderItsNameOnlyWhenFreeAndLeavesNoWorkingCopy) {
    testing::TempFolder folder("zfiler-");
    const auto source = folder.Path() / "QYDazirazuz1.xml";
    const auto out = folder.Path() / "ut";
    std::filesystem::create_directory(out);
    std::ofstream(source) << "posting";

    EXPECT_TRUE(CopyWhole(source.string(), (out / "QYDazirazuz1.xml").string()));
    EXPECT_EQ(Read(out / "QYDazirazuz1.xml"), "posting");
    std::ofstream(source) << "changed";
    EXPECT_FALSE(CopyWhole(source.string(), (out / "QYDazirazuz1.xml").string()))
        << "an existing file is never replaced";
    EXPECT_EQ(Read(out / "QYDazirazuz1.xml"), "posting");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(out), {}), 1)
        << "no working copy stays behind";
    EXPECT_EQ(WorkingNameOf((out / "a.xml").string()), (out / ".a.xml.skrives").string());

    // A folder that does not exist: an error naming the working copy, nothing left.
    EXPECT_THROW(CopyWhole(source.string(), (folder.Path() / "mangler" / "a.xml").string()),
                 EInOutError);
}

} // namespace
} // namespace sirko
