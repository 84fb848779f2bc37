// The parameter store on a real embedded store: typed reads and writes, the suite's
// messages, creation rules and the installation of the default catalogue.
#include "services/ParametereDM.h"

#include "db/BaseDataAccessLayer.h"
#include "support/StoreBuilder.h"

#include "core/FormatSettings.h"
#include "core/Text.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace sirko {
namespace {

using testing::TStoreBuilder;

// Each test starts from an empty PARAMETERE table. params works through its own layer, while store
// reads and writes the stored text directly for the checks.
class ParametereTest : public ::testing::Test {
protected:
    ParametereTest() {
        params.SetLayer(CreateDataAccessLayer("Sirko"));
        store.Exec("DELETE FROM PARAMETERE");
    }

    std::string Stored(const std::string& name) {
        return store
            .Scalar("SELECT VERDI FROM PARAMETERE WHERE NAVN = :N", std::vector<Variant>{name})
            .AsString();
    }
    int64_t Count() { return store.Scalar("SELECT COUNT(*) FROM PARAMETERE").AsInteger(); }

    // Passes only if call throws EParametere with exactly this message. Returning normally adds a
    // failure, and any other exception propagates and fails the test.
    void ExpectMessage(const std::function<void()>& call, const std::string& message) {
        try {
            call();
            ADD_FAILURE() << "expected EParametere: " << message;
        } catch (const EParametere& e) {
            EXPECT_EQ(e.Message(), message);
        }
    }

    TStoreBuilder store;
    TZRBParams params;
};

// Names match in any case on both read and write. A float is stored with a decimal comma ("0,5"),
// a date as "dd.mm.yyyy hh:mm:ss", and true as "T". The quoted text is stored exactly, quotes and
// semicolons included.
TEST_F(ParametereTest, ValuesRoundTripPerTypeInTheRegionalFormat) {
    store.SetParameter("NAVNET", "", ptString);
    store.SetParameter("ANTALL", "", ptInteger);
    store.SetParameter("AVVIK", "", ptFloat);
    store.SetParameter("TIDSPUNKT", "", ptDateTime);
    store.SetParameter("FLAGG", "", ptBoolean);

    const std::string quoted = "O'Brien sa \"hei\"; DROP TABLE PARAMETERE; --";
    params.WriteString("navnet", quoted);
    EXPECT_EQ(params.ReadString("NAVNET"), quoted);
    EXPECT_EQ(Stored("NAVNET"), quoted);

    params.WriteInteger("ANTALL", -42);
    EXPECT_EQ(params.ReadInteger("antall"), -42);

    params.WriteFloat("AVVIK", 0.5);
    EXPECT_EQ(Stored("AVVIK"), "0,5");
    EXPECT_DOUBLE_EQ(params.ReadFloat("AVVIK"), 0.5);

    params.WriteDateTime("TIDSPUNKT", EncodeDateTime(2011, 2, 1, 13, 14, 15));
    EXPECT_EQ(Stored("TIDSPUNKT"), "01.02.2011 13:14:15");

    params.WriteBoolean("FLAGG", true);
    EXPECT_EQ(Stored("FLAGG"), "T");
    EXPECT_TRUE(params.ReadBoolean("FLAGG"));
    // CurrentRow is left on the row that was last accessed.
    EXPECT_EQ(params.CurrentRow()->FieldByName("NAVN").AsString(), "FLAGG");
}

// An empty or blank value reads as 0, 0.0 or false, and " t " is trimmed and reads as true.
// Empty() reflects only the most recent read: true after the blank integer, false after the last
// read of " t ".
TEST_F(ParametereTest, EmptyValuesReadAsZeroAndFalse) {
    store.SetParameter("TOMTALL", "   ", ptInteger);
    store.SetParameter("TOMFLYT", "", ptFloat);
    store.SetParameter("TOMFLAGG", "", ptBoolean);
    store.SetParameter("SMAATT", " t ", ptBoolean);
    EXPECT_EQ(params.ReadInteger("TOMTALL"), 0);
    EXPECT_TRUE(params.Empty());
    EXPECT_EQ(params.ReadFloat("TOMFLYT"), 0.0);
    EXPECT_FALSE(params.ReadBoolean("TOMFLAGG"));
    EXPECT_TRUE(params.ReadBoolean("SMAATT"));
    EXPECT_FALSE(params.Empty());
}

// Messages quote the name as the caller spelled it, not as stored. A type mismatch is raised on
// write too, and the refused write leaves "12" in place. An unknown type code is named "UKJENT".
TEST_F(ParametereTest, FailuresCarryTheSuitesMessages) {
    store.SetParameter("TEKSTTALL", "12", ptString);
    store.SetParameter("ODELAGT", "tolv", ptInteger);
    store.SetParameter("ODELAGTFLYT", "en halv", ptFloat);
    ExpectMessage([&] { params.ReadString("Mangler"); },
                  "Det finnes ingen parameter med navn 'Mangler'");
    ExpectMessage([&] { params.WriteBoolean("mangler", true); },
                  "Det finnes ingen parameter med navn 'mangler'");
    ExpectMessage([&] { params.ReadInteger("teksttall"); },
                  "Parameter teksttall er ikke av type INTEGER");
    ExpectMessage([&] { params.WriteDateTime("TEKSTTALL", 0); },
                  "Parameter TEKSTTALL er ikke av type TDATETIME");
    ExpectMessage([&] { params.ReadInteger("ODELAGT"); }, "tolv er ikke en gyldig INTEGER verdi.");
    ExpectMessage([&] { params.ReadFloat("ODELAGTFLYT"); },
                  "en halv er ikke en gyldig FLOAT verdi.");
    EXPECT_EQ(Stored("TEKSTTALL"), "12"); // a refused write leaves the row
    EXPECT_EQ(TZRBParams::ParamTypeName(7), "UKJENT");
}

// A value is accepted with a comma or a point, with surrounding spaces or a sign. Hex floats,
// "inf" and grouped digits such as "1 000,5" are refused with the FLOAT message.
TEST_F(ParametereTest, FloatValuesReadInTheRegionalFormatOrWithAPoint) {
    const struct {
        const char* stored;
        std::optional<double> expected; // nullopt: refused
    } cases[] = {
        {"1,5", 1.5},          {" 0.25 ", 0.25},          {"-2", -2.0}, {"0x1p3", std::nullopt},
        {"inf", std::nullopt}, {"1 000,5", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        store.SetParameter("FLYT", c.stored, ptFloat);
        if (c.expected)
            EXPECT_EQ(params.ReadFloat("FLYT"), *c.expected);
        else
            ExpectMessage([&] { params.ReadFloat("FLYT"); },
                          std::string(c.stored) + " er ikke en gyldig FLOAT verdi.");
    }
}

TEST_F(ParametereTest, ExistenceIgnoresCase) {
    store.SetParameter("DAZIRAZUZSNAVN", "Dazirazuzsoppgjoer_v2");
    EXPECT_TRUE(params.ParamExists("dazirazuzsnavn"));
    EXPECT_FALSE(params.ParamExists("DAZIRAZUZSNAVNX"));
    EXPECT_EQ(params.ReadString("DaziRazuzsNavn"), "Dazirazuzsoppgjoer_v2");
}

// Each rule applies to a new name. The name must not be blank, the description must not be blank
// or over 50 characters, the label must be at most 30, and integer, float and date values must
// parse. An accepted name is stored in upper case ("b1" becomes B1) and its value is trimmed.
// Booleans become "T" only for t or T and "F" otherwise, so "yes" and "" both give F.
TEST_F(ParametereTest, CreateValidatesNewRowsOnly) {
    const std::string desc50 = std::string(47, 'x') + "øæå"; // 50 characters, 53 bytes
    const std::string label30 = std::string(28, 'y') + "øå";
    struct Case {
        int type;
        std::string name, value, description, label;
        std::string error; // empty: accepted
        std::string stored;
    };
    const std::vector<Case> cases = {
        {ptString, " ", "", "d", "", "Den nye parameteren må ha et navn!", ""},
        {ptString, "A1", "", "  ", "", "Du kan ikke opprette en ny parameter uten beskrivelse!",
         ""},
        {ptString, "A2", "", desc50 + "z", "",
         "Beskrivelse av parameter for lang, maks 50 karakterer. - \"" + desc50 + "z\"", ""},
        {ptString, "A3", "", "d", label30 + "z",
         "Ledetekst \"" + label30 + "z\" for lang, maks 30 karakterer.", ""},
        {ptInteger, "A4", "12a", "d", "", "'12a' er ikke en gyldig INTEGER verdi.", ""},
        {ptFloat, "A5", "1,2,3", "d", "", "'1,2,3' er ikke en gyldig FLOAT verdi.", ""},
        {ptDateTime, "A6", "32.01.2020", "d", "", "'32.01.2020' er ikke en gyldig DATETIME.", ""},
        {ptString, "b1", "  O'Hara  ", desc50, label30, "", "O'Hara"},
        {ptBoolean, "B2", "yes", "d", "", "", "F"},
        {ptBoolean, "B3", "t", "d", "", "", "T"},
        {ptBoolean, "B4", "", "d", "", "", "F"},
        {ptDateTime, "B5", "0", "d", "", "", "0"},
        {ptDateTime, "B6", "01.01.2007 00:00:01", "d", "", "", "01.01.2007 00:00:01"},
        {ptFloat, "B7", "0,5", "d", "", "", "0,5"},
        {ptInteger, "B8", "", "d", "", "", ""},
    };
    for (const Case& c : cases) {
        if (c.error.empty()) {
            EXPECT_NO_THROW(params.CreateParam(c.type, c.name, c.value, c.description, 3, c.label))
                << c.name;
            EXPECT_EQ(Stored(UpperCase(c.name)), c.stored) << c.name;
        } else {
            ExpectMessage(
                [&] { params.CreateParam(c.type, c.name, c.value, c.description, 3, c.label); },
                c.error);
        }
    }
    // Eight rows are accepted. Since B8 gets NR 8, the refused cases consumed no numbers.
    EXPECT_EQ(Count(), 8);
    EXPECT_EQ(store.Scalar("SELECT NR FROM PARAMETERE WHERE NAVN = 'B8'").AsInteger(), 8);
    EXPECT_EQ(store.Scalar("SELECT LEDETEKST FROM PARAMETERE WHERE NAVN = 'B1'").AsString(),
              label30);

    // An existing name, in any case, is left alone without any check.
    params.CreateParam(ptInteger, "b2", "not a number", std::string(80, 'x'), 0, "");
    EXPECT_EQ(Stored("B2"), "F");
    EXPECT_EQ(Count(), 8);
}

// The next number is the highest NR plus one, and 1 on an empty table.
TEST_F(ParametereTest, NextNumberStartsAtOneAndFollowsTheMaximum) {
    EXPECT_EQ(params.NextParamNr(), 1);
    store.Exec("INSERT INTO PARAMETERE (NR, NAVN, VERDI, PARAMETERTYPE) VALUES (40, 'X', '', 0)");
    EXPECT_EQ(params.NextParamNr(), 41);
}

// An empty table receives all 547 catalogue rows, numbered 1 to 547 in catalogue order.
// Clock-based defaults take the pinned time. A second installation keeps changed values and
// re-adds only the deleted row, with number 548 (547 + 1).
TEST_F(ParametereTest, CatalogueFillsAnEmptyTableInOrderAndOnlyOnce) {
    SetProgramClock(EncodeDateTime(2024, 3, 5, 10, 0, 0));
    params.InstallDefaultParams();
    SetProgramClock(std::nullopt);
    auto rows =
        store.Query("SELECT NR, NAVN, PARAMETERTYPE, KATEGORI, VERDI FROM PARAMETERE ORDER BY NR");
    const auto katalog = ParameterKatalog();
    ASSERT_EQ(rows->RecordCount(), 547);
    for (size_t i = 0; !rows->Eof(); rows->Next(), ++i) {
        EXPECT_EQ(rows->FieldByName("NR").AsInteger(), static_cast<int>(i + 1));
        EXPECT_EQ(rows->FieldByName("NAVN").AsString(), katalog[i].Navn);
        EXPECT_EQ(rows->FieldByName("PARAMETERTYPE").AsInteger(), katalog[i].Type);
        EXPECT_EQ(rows->FieldByName("KATEGORI").AsInteger(), katalog[i].Kategori);
    }
    EXPECT_EQ(Stored("ESSEKSTERNTID"), "05.03.2024 10:00:00");
    EXPECT_EQ(Stored("TIMESALGEANAVVIK"), "0,5");

    params.WriteString("DAZIRAZUZSNAVN", "Dazirazuzsoppgjoer_v2");
    store.Exec("DELETE FROM PARAMETERE WHERE NAVN = 'DAZIRAZUZTESTMODUS'");
    params.InstallDefaultParams();
    EXPECT_EQ(Count(), 547);
    EXPECT_EQ(Stored("DAZIRAZUZSNAVN"), "Dazirazuzsoppgjoer_v2");
    EXPECT_EQ(
        store.Scalar("SELECT NR FROM PARAMETERE WHERE NAVN = 'DAZIRAZUZTESTMODUS'").AsInteger(),
        548)
        << "the next free number";
}

// Under the invariant format the catalogue value "0,5" is refused. Installation stops at that row,
// and the rows already inserted stay in the table.
TEST_F(ParametereTest, CatalogueStopsAtARowTheRegionalFormatRefuses) {
    const TFormatSettings saved = FormatSettings();
    FormatSettings() = TFormatSettings::Invariant();
    ExpectMessage([&] { params.InstallDefaultParams(); }, "'0,5' er ikke en gyldig FLOAT verdi.");
    FormatSettings() = saved;
    EXPECT_EQ(Count(), 330); // the rows before TIMESALGEANAVVIK
    EXPECT_FALSE(params.ParamExists("TIMESALGEANAVVIK"));
}

// With DATABASEVERSJON 283, installation first tries to add the columns. That step fails because
// KATEGORI already exists, so no catalogue row is inserted.
TEST_F(ParametereTest, AnOldDatabaseVersionAddsTheColumnsOnEveryInstallation) {
    store.Exec("UPDATE SYSTEMOPPSETT SET DATABASEVERSJON = 283");
    try {
        params.InstallDefaultParams();
        ADD_FAILURE() << "the columns exist already";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("KATEGORI"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Count(), 0);
}

} // namespace
} // namespace sirko
