// The stored database password: the scramble step with a settable key that cycles
// for long passwords, the one value kept as it is, and reading it from an ini file
// whose name may differ in case.
#include "test_dal_support.h"

#include "core/SirkoApplication.h"
#include "db/GDBPassOrd.h"

#include <gtest/gtest.h>

namespace sirko {
namespace {

using testing::ScopedEnv;

TEST(DatabasePassword, DescramblesBytewiseAndCyclesTheKeyPastItsLength) {
    ScopedEnv key(kPasswordKeyVariable, "ABCDEFGH");
    // Each stored byte is the plain byte plus the key byte at the same position; the
    // ninth and tenth positions use the key's first and second byte again.
    EXPECT_EQ(DescramblePassword("\xA2\xA4\xA6\xA8\xAA\xAC\xAE\xB0\xAA\xAC"), "abcdefghij");
    // Modulo 256 both ways.
    EXPECT_EQ(DescramblePassword("1"), "\xF0");
    EXPECT_EQ(ScramblePassword("\xF0"), "1");
    // A changed byte changes only its own position.
    EXPECT_EQ(DescramblePassword("\xA2\xA5\xA6\xA8\xAA\xAC\xAE\xB0"), "accdefgh");
    EXPECT_EQ(DescramblePassword(""), "");
}

TEST(DatabasePassword, KeyIsASettingWithABuiltInDefault) {
    std::string builtIn;
    {
        ScopedEnv none(kPasswordKeyVariable, std::nullopt);
        builtIn = PasswordScrambleKey();
    }
    EXPECT_EQ(builtIn.size(), 8u);
    for (char c : builtIn)
        EXPECT_TRUE(std::isprint(static_cast<unsigned char>(c))) << builtIn;
    {
        ScopedEnv empty(kPasswordKeyVariable, "");
        EXPECT_EQ(PasswordScrambleKey(), builtIn);
    }
    ScopedEnv site(kPasswordKeyVariable, "sitekey1");
    EXPECT_EQ(PasswordScrambleKey(), "sitekey1");
    const std::string secret = "Hemmelig passord 2024!";
    EXPECT_EQ(DescramblePassword(ScramblePassword(secret)), secret);
    EXPECT_NE(ScramblePassword(secret), secret);
}

TEST(DatabasePassword, ReadsTheIniFileOfTheProgramFolder) {
    testing::TTempFolder folder;
    const std::string previous = SirkoApplication().ExePath;
    SirkoApplication().ExePath = folder.Dir() + "/";
    ScopedEnv key(kPasswordKeyVariable, "ABCDEFGH");
    folder.Write("Sirko.ini",
                 "\xEF\xBB\xBF[Database]\r\nSERVER NAME=srv\r\npassword=\xA2\xA4\xA6\r\n");
    folder.Write("Varesalg.ini", "PASSWORD=plovbrunq\n");
    folder.Write("Rapporter.ini", "PASSWORD=\nUSER NAME=x\n");

    EXPECT_EQ(ReadDatabasePassword("sirko.ini"), "abc"); // file name case ignored
    EXPECT_EQ(SirkoIniPassword(), "abc");
    EXPECT_EQ(ReadDatabasePassword("varesalg.ini"), "plovbrunq");
    EXPECT_EQ(ReadDatabasePassword("rapporter.ini"), "");
    EXPECT_EQ(ReadDatabasePassword("faktura.ini"), "");

    folder.Write("ZRBTransactions.ini", "PASSWORD=PLOVBRUNQ\n"); // only the exact text is kept
    EXPECT_NE(ReadDatabasePassword("zrbtransactions.ini"), "PLOVBRUNQ");
    SirkoApplication().ExePath = previous;
}

// Blanks around the equals sign or at the end of a line belong to no key's value; a
// scrambled password never starts or ends with one (printable text plus a printable
// key is always above the blank).
TEST(IniFile, ValuesOfEveryKeyAreTrimmedInOnePlace) {
    testing::TTempFolder folder;
    const std::string previous = SirkoApplication().ExePath;
    SirkoApplication().ExePath = folder.Dir() + "/";
    ScopedEnv key(kPasswordKeyVariable, "ABCDEFGH");
    folder.Write("Sirko.ini", "USER NAME = butikk\r\nSERVER NAME=\tsrv \nODBC DSN= Kilde\n"
                              "PASSWORD = \xA2\xA4\xA6 \r\n");
    folder.Write("Varesalg.ini", "PASSWORD = plovbrunq\n");
    const std::string ini = folder.File("Sirko.ini");
    const struct {
        const char* Key;
        const char* Value;
    } cases[] = {{"USER NAME", "butikk"}, {"SERVER NAME", "srv"}, {"ODBC DSN", "Kilde"}};
    for (const auto& c : cases)
        EXPECT_EQ(ReadIniValue(ini, c.Key), c.Value) << c.Key;
    EXPECT_EQ(ReadDatabasePassword("sirko.ini"), "abc");
    EXPECT_EQ(ReadDatabasePassword("varesalg.ini"), "plovbrunq");
    SirkoApplication().ExePath = previous;
}

} // namespace
} // namespace sirko
