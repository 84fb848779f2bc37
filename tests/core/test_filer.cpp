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

} // namespace
} // namespace sirko
