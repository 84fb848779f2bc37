// The in-memory table: editing, navigation, search, order, filter and master-detail
// as the figures engine and the posting data use them.
#include "core/ClientDataSet.h"
#include "core/Exceptions.h"

#include <gtest/gtest.h>

using namespace sirko;

namespace {

// DATO, TYPE, BELOEP, NAVN: a small day list as the settlement sections carry it.
std::unique_ptr<TClientDataSet> DayLines() {
    // Rows go in out of date order, so insertion order (Kontant, Bankkort, blåbær, Gavekort)
    // differs from DATO;TYPE order (blåbær, Bankkort, Kontant, Gavekort).
    auto ds = std::make_unique<TClientDataSet>();
    ds->AddFieldDef("DATO", TFieldType::ftDateTime);
    ds->AddFieldDef("TYPE", TFieldType::ftInteger);
    ds->AddFieldDef("BELOEP", TFieldType::ftCurrency);
    ds->AddFieldDef("NAVN", TFieldType::ftString, 40);
    ds->CreateDataSet();
    const TDateTime d1 = EncodeDate(2011, 2, 1), d2 = EncodeDate(2011, 2, 2);
    ds->AppendRecord({Variant::FromDateTime(d2), 1, Currency::Parse("10.50"), "Kontant"});
    ds->AppendRecord({Variant::FromDateTime(d1), 2, Currency::Parse("-3.25"), "Bankkort"});
    ds->AppendRecord({Variant::FromDateTime(d1), 1, Currency::Parse("99.99"), "blåbær"});
    // The empty Variant leaves BELOEP null on the last row, which the null checks below rely on.
    ds->AppendRecord({Variant::FromDateTime(d2), 2, Variant(), "Gavekort"});
    // AppendRecord leaves the cursor on the appended row, so First puts every caller on row 1.
    ds->First();
    return ds;
}

// Walks the visible rows from the first and leaves the cursor at Eof, so callers reposition before
// reading a field again.
std::vector<std::string> Names(TClientDataSet& ds) {
    std::vector<std::string> names;
    for (ds.First(); !ds.Eof(); ds.Next())
        names.push_back(ds.FieldByName("NAVN").AsString());
    return names;
}

} // namespace

TEST(ClientDataSet, NavigatesAndReadsTypedFields) {
    auto ds = DayLines();
    EXPECT_EQ(ds->RecordCount(), 4);
    EXPECT_TRUE(ds->Bof());
    EXPECT_EQ(ds->RecNo(), 1);
    // Field names match regardless of case.
    EXPECT_EQ(ds->FieldByName("beloep").AsCurrency(), Currency::Parse("10.5"));
    // The stored 10.50 is written without its trailing zero.
    EXPECT_EQ(ds->FieldByName("BELOEP").AsString(), "10,5"); // regional form
    // Eof is true here while the cursor still sits on row 4, whose fields are read below.
    ds->Last();
    EXPECT_TRUE(ds->Eof());
    EXPECT_TRUE(ds->FieldByName("BELOEP").IsNull());
    // A null currency field reads as zero.
    EXPECT_EQ(ds->FieldByName("BELOEP").AsCurrency(), Currency());
    ds->Prior();
    EXPECT_EQ(ds->FieldByName("NAVN").AsString(), "blåbær");
    // From row 3 only two steps back exist, so MoveBy stops at row 1, sets Bof and returns the -2
    // actually moved.
    EXPECT_EQ(ds->MoveBy(-5), -2);
    EXPECT_TRUE(ds->Bof());
    try {
        ds->FieldByName("MISSING");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Datasett: Fant ikke feltet 'MISSING'");
    }
}

TEST(ClientDataSet, EmptyDatasetIsAtEofAndReadsNull) {
    TClientDataSet ds;
    ds.AddFieldDef("ZNR", TFieldType::ftInteger);
    ds.CreateDataSet();
    // With no rows, both Bof and Eof hold and RecNo is 0.
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 0);
    EXPECT_TRUE(ds.FieldByName("ZNR").IsNull());
    // Delete needs a current row, and field writes need Edit, Insert or Append first.
    EXPECT_THROW(ds.Delete(), EDatabaseError);
    EXPECT_THROW(ds.FieldByName("ZNR").SetAsInteger(1), EDatabaseError); // not editing
}

TEST(ClientDataSet, EditInsertCancelDeleteAndRequiredFields) {
    auto ds = DayLines();
    // RecNo counts from 1, so this is Bankkort.
    ds->SetRecNo(2);
    ds->Edit();
    ds->FieldByName("NAVN").SetAsString("Bank");
    // Cancel drops the pending change, and the row reads as it did before Edit.
    ds->Cancel();
    EXPECT_EQ(ds->FieldByName("NAVN").AsString(), "Bankkort");
    ds->Edit();
    // The space groups thousands and the comma is the decimal mark.
    ds->FieldByName("BELOEP").SetAsString("1 000,25");
    ds->Post();
    EXPECT_EQ(ds->FieldByName("BELOEP").AsCurrency(), Currency::Parse("1000.25"));

    ds->Insert(); // before row 2
    ds->FieldByName("NAVN").SetAsString("Ny");
    ds->Post();
    // Post keeps the cursor on the inserted row, now row 2, and pushes Bankkort and the rows after
    // it down by one.
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(Names(*ds),
              (std::vector<std::string>{"Kontant", "Ny", "Bankkort", "blåbær", "Gavekort"}));

    ds->SetRecNo(5);
    // Row 5 is Gavekort, the last row.
    ds->Delete();
    EXPECT_EQ(ds->RecordCount(), 4);
    EXPECT_EQ(ds->FieldByName("NAVN").AsString(), "blåbær"); // moved to the new last row

    TClientDataSet req;
    // The trailing true makes ZNR required, so posting a row without it raises.
    req.AddFieldDef("ZNR", TFieldType::ftInteger, 0, true);
    req.CreateDataSet();
    req.Append();
    try {
        req.Post();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_STREQ(e.what(), "Feltet 'ZNR' må ha en verdi");
    }
    // Cancel after the failed Post discards the appended row, leaving the table empty.
    req.Cancel();
    EXPECT_TRUE(req.IsEmpty());
}

TEST(ClientDataSet, LocatesOnOneOrMoreFields) {
    auto ds = DayLines();
    // Field names and values pair up in order, and only blåbær has DATO 1 February with TYPE 1.
    EXPECT_TRUE(ds->Locate("DATO;TYPE", {Variant::FromDateTime(EncodeDate(2011, 2, 1)), 1}));
    EXPECT_EQ(ds->FieldByName("NAVN").AsString(), "blåbær");
    // Matching is case-sensitive unless the options say otherwise.
    EXPECT_FALSE(ds->Locate("NAVN", {"KONTANT"}));
    EXPECT_TRUE(ds->Locate("NAVN", {"KONTANT"}, {.CaseInsensitive = true}));
    EXPECT_EQ(ds->RecNo(), 1);
    // PartialKey matches a prefix of the field's text.
    EXPECT_TRUE(ds->Locate("NAVN", {"Gave"}, {.PartialKey = true}));
    EXPECT_TRUE(ds->Locate("BELOEP", {Variant()})); // NULL matches NULL only
    EXPECT_EQ(ds->FieldByName("NAVN").AsString(), "Gavekort");
    EXPECT_TRUE(ds->Locate("BELOEP", {"-3,25"})); // text converted to the field's type
    // Lookup returns BELOEP of the matching row, which is null for Gavekort, so the result equals
    // an empty Variant.
    EXPECT_EQ(ds->Lookup("TYPE;NAVN", {2, "Gavekort"}, "BELOEP"), Variant());
}

TEST(ClientDataSet, IndexOrdersAndKeepsOrderAcrossEdits) {
    auto ds = DayLines();
    // Ordering on DATO then TYPE gives blåbær (1 Feb, 1), Bankkort (1 Feb, 2), Kontant (2 Feb, 1)
    // and Gavekort (2 Feb, 2).
    ds->SetIndexFieldNames("DATO;TYPE");
    EXPECT_EQ(Names(*ds), (std::vector<std::string>{"blåbær", "Bankkort", "Kontant", "Gavekort"}));
    // An appended row goes to its place in the index, and the cursor follows it there.
    ds->AppendRecord({Variant::FromDateTime(EncodeDate(2011, 2, 1)), 1, 1, "Tidlig"});
    EXPECT_EQ(ds->FieldByName("NAVN").AsString(), "Tidlig");
    EXPECT_EQ(ds->RecNo(), 2); // after the equal key, before TYPE 2
    ds->First();
    ds->Edit();
    // Changing a key field moves the row on Post: blåbær becomes (1 Feb, 9) and sorts after
    // Bankkort (1 Feb, 2).
    ds->FieldByName("TYPE").SetAsInteger(9);
    ds->Post();
    EXPECT_EQ(Names(*ds),
              (std::vector<std::string>{"Tidlig", "Bankkort", "blåbær", "Kontant", "Gavekort"}));
    // An empty index list restores insertion order, in which Kontant is first.
    ds->SetIndexFieldNames("");
    EXPECT_EQ(Names(*ds).front(), "Kontant");
}

TEST(ClientDataSet, FilterHidesRowsAndFollowsEdits) {
    auto ds = DayLines();
    // The filter runs on each row, and only the TYPE 1 rows, Kontant and blåbær, stay visible.
    ds->SetFilter([](const TRowView& row) { return row["TYPE"].AsInteger() == 1; });
    EXPECT_EQ(Names(*ds), (std::vector<std::string>{"Kontant", "blåbær"}));
    ds->First();
    ds->Edit();
    ds->FieldByName("TYPE").SetAsInteger(2);
    ds->Post();
    // The edited row no longer passes the filter, so after Post it is hidden and RecordCount
    // counts only blåbær.
    EXPECT_EQ(ds->RecordCount(), 1);
    ds->ClearFilter();
    EXPECT_EQ(ds->RecordCount(), 4);
}

TEST(ClientDataSet, DetailFollowsMasterOnTwoLinkFields) {
    auto lines = DayLines();
    TClientDataSet days;
    days.AddFieldDef("DATO", TFieldType::ftDateTime);
    days.AddFieldDef("TYPE", TFieldType::ftInteger);
    days.CreateDataSet();
    days.AppendRecord({Variant::FromDateTime(EncodeDate(2011, 2, 1)), 1});
    days.AppendRecord({Variant::FromDateTime(EncodeDate(2011, 2, 2)), 2});
    days.AppendRecord({Variant::FromDateTime(EncodeDate(2011, 2, 3)), 1});

    lines->SetIndexFieldNames("DATO;TYPE");
    // The detail now shows only rows whose DATO and TYPE equal those of the master's current row,
    // and it follows the master as it moves.
    lines->SetMasterSource(&days, "DATO;TYPE");
    days.First();
    EXPECT_EQ(Names(*lines), std::vector<std::string>{"blåbær"});
    days.Next();
    EXPECT_EQ(Names(*lines), std::vector<std::string>{"Gavekort"});
    days.Next();
    // The third day, 3 February with TYPE 1, has no lines.
    EXPECT_TRUE(lines->IsEmpty());
    // A row appended to the detail takes the master's link values.
    lines->Append();
    lines->FieldByName("NAVN").SetAsString("Ny dag");
    lines->Post();
    // The new row carries the master's link values, so it passes the link and stays visible.
    EXPECT_EQ(lines->RecordCount(), 1);
    EXPECT_EQ(lines->FieldByName("DATO").AsDateTime(), EncodeDate(2011, 2, 3));
    // Unlinked, the detail shows all rows again.
    lines->SetMasterSource(nullptr, "");
    // Four original rows plus the one appended under the third day.
    EXPECT_EQ(lines->RecordCount(), 5);
}

TEST(ClientDataSet, DetailOutlivingItsMasterShowsAllRows) {
    auto lines = DayLines();
    lines->SetIndexFieldNames("TYPE");
    {
        TClientDataSet types;
        types.AddFieldDef("TYPE", TFieldType::ftInteger);
        types.CreateDataSet();
        types.AppendRecord({2});
        // Only the two TYPE 2 rows, Bankkort and Gavekort, match.
        lines->SetMasterSource(&types, "TYPE");
        EXPECT_EQ(lines->RecordCount(), 2);
    }
    // Destroying the master at the end of the block unlinks the detail, which then shows all four
    // rows again.
    EXPECT_EQ(lines->MasterSource(), nullptr);
    EXPECT_EQ(lines->RecordCount(), 4);
}

TEST(ClientDataSet, CopyIsDeepAndIndependent) {
    auto ds = DayLines();
    ds->SetFilter([](const TRowView& row) { return row["TYPE"].AsInteger() == 1; });
    TClientDataSet copy;
    copy.CopyFrom(*ds);
    EXPECT_EQ(copy.RecordCount(), 4); // the whole table, not the filtered view
    copy.Locate("NAVN", {"Kontant"});
    copy.Edit();
    copy.FieldByName("NAVN").SetAsString(std::string(40, 'x')); // long text on the heap
    copy.Post();
    // The source row keeps its old name, so the copy shares no cell storage with it. 40 characters
    // fills NAVN's full size.
    ds->First();
    EXPECT_EQ(ds->FieldByName("NAVN").AsString(), "Kontant");
    EXPECT_EQ(copy.FieldByName("NAVN").AsString(), std::string(40, 'x'));
}

TEST(ClientDataSet, ConvertsBetweenFieldTypes) {
    TClientDataSet ds;
    ds.AddFieldDef("I", TFieldType::ftLargeint);
    ds.AddFieldDef("F", TFieldType::ftFloat);
    ds.AddFieldDef("B", TFieldType::ftBoolean);
    ds.AddFieldDef("D", TFieldType::ftDate);
    ds.AddFieldDef("S", TFieldType::ftString, 10);
    ds.CreateDataSet();
    ds.Append();
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so reading it back exactly shows
    // the text was not converted through a double.
    ds.FieldByName("I").SetAsString("9007199254740993");
    ds.FieldByName("F").SetAsString("2,5");
    // "T" reads as true.
    ds.FieldByName("B").SetAsString("T");
    ds.FieldByName("D").SetAsDateTime(EncodeDateTime(2011, 2, 1, 13, 0, 0));
    // A date Variant stored in a string field becomes dd.mm.yyyy text.
    ds.FieldByName("S").SetAsVariant(Variant::FromDateTime(EncodeDate(2011, 2, 1)));
    EXPECT_THROW(ds.FieldByName("I").SetAsString("12a"), EConvertError);
    ds.FieldByName("F").SetAsString(""); // empty text clears a number
    ds.Post();
    EXPECT_EQ(ds.FieldByName("I").AsLargeInt(), 9007199254740993LL);
    EXPECT_TRUE(ds.FieldByName("F").IsNull());
    EXPECT_TRUE(ds.FieldByName("B").AsBoolean());
    EXPECT_EQ(ds.FieldByName("D").AsDateTime(), EncodeDate(2011, 2, 1)); // date only
    EXPECT_EQ(ds.FieldByName("S").AsString(), "01.02.2011");
}

// Rows live in shared blocks: many rows across several blocks, deletes whose slots are
// reused, edits in place and long texts must keep every row's own values and identity.
TEST(ClientDataSet, RowsKeepTheirValuesAcrossBlocksDeletesAndReuse) {
    // 5000 rows, each text over 32 characters, spread the rows over many blocks.
    TClientDataSet ds;
    ds.AddFieldDef("NR", TFieldType::ftInteger);
    ds.AddFieldDef("TEKST", TFieldType::ftString, 60);
    ds.CreateDataSet();
    const auto longText = [](int nr) {
        return "Varelinje med lang tekst nummer " + std::to_string(nr);
    };
    for (int nr = 0; nr < 5000; ++nr)
        ds.AppendRecord({nr, longText(nr)});
    // RecNo 11 holds NR 10, since rows count from 1 and NR from 0.
    ds.SetRecNo(11);
    const auto bookmark = ds.GetBookmark(); // row 10
    for (int nr = 0; nr < 10; ++nr) {       // delete rows 0..9: their slots are free again
        ds.First();
        ds.Delete();
    }
    // These ten appends may take the freed slots, yet they still land at the end in order.
    for (int nr = 5000; nr < 5010; ++nr)
        ds.AppendRecord({nr, longText(nr)});
    // The last row is NR 5009, and its long text is shortened to "kort".
    ds.Last();
    ds.Edit();
    ds.FieldByName("TEKST").SetAsString("kort");
    ds.Post();

    // The bookmark still finds NR 10 after the ten rows before it were deleted, though it is now
    // row 1.
    ASSERT_TRUE(ds.GotoBookmark(bookmark));
    EXPECT_EQ(ds.FieldByName("NR").AsInteger(), 10);
    TClientDataSet copy;
    copy.CopyFrom(ds);
    ds.EmptyDataSet(); // the copy owns its own cells
    ds.AppendRecord({-1, longText(-1)});
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(ds.FieldByName("TEKST").AsString(), longText(-1));

    // 5000 rows minus 10 deleted plus 10 appended. The loop expects NR 10 to 5009 in order, with
    // only the last text changed.
    ASSERT_EQ(copy.RecordCount(), 5000);
    int expected = 10;
    for (copy.First(); !copy.Eof(); copy.Next(), ++expected) {
        ASSERT_EQ(copy.FieldByName("NR").AsInteger(), expected);
        ASSERT_EQ(copy.FieldByName("TEKST").AsString(),
                  expected == 5009 ? "kort" : longText(expected));
    }
}
