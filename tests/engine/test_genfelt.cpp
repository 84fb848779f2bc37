// The generic field store on an embedded store: replace, add and sum in the four
// tables, the older layout without qualifiers, and a store made without its layout.
#include "engine/GenFelt.h"

#include "support/StoreBuilder.h"

#include "core/Exceptions.h"
#include "db/DBFunksjoner.h"

#include <gtest/gtest.h>

namespace sirko {
namespace {

using testing::TStoreBuilder;

// Builds the store for T through LagOppgjoerGenFelt with the SQLite dialect and DBFunksjonerClass,
// so a table layout is chosen for it; a store constructed directly has none.
template <class T> std::unique_ptr<T> Lag() {
    return LagOppgjoerGenFelt<T>(DataAccessLayerClass, "Sirko", TDialekt::SQLite,
                                 DBFunksjonerClass);
}

TEST(GenFelt, ReplaceAddAndSumInEveryTable) {
    TStoreBuilder store;
    const int kasseZnr = store.AddKasseOppgjoer();
    const int kassererZnr = store.AddKassererOppgjoer();
    const int dagZnr = store.AddDagsOppgjoer();
    const int postZnr = store.AddDazirazuzsOppgjoer();
    // Each store is paired with the settlement row made for it above, so one loop runs the same
    // steps on all four tables.
    std::vector<std::pair<std::unique_ptr<TBaseOppgjoerGenFelt>, int>> lagre;
    lagre.emplace_back(Lag<TKasseOppgjoerGenFelt>(), kasseZnr);
    lagre.emplace_back(Lag<TKassererOppgjoerGenFelt>(), kassererZnr);
    lagre.emplace_back(Lag<TDagsOppgjoerGenFelt>(), dagZnr);
    lagre.emplace_back(Lag<TDazirazuzsOppgjoerGenFelt>(), postZnr);
    for (auto& [g, znr] : lagre) {
        SCOPED_TRACE(g->Tabellprefiks());
        EXPECT_EQ(g->HentVerdi(3101, znr, "", ""), 0) << "a missing field reads 0";
        // For field 3101, qualifier "1" ends at 3 after the replace and qualifier "2" holds 4, so
        // SumFelt gives 3 + 4 = 7 and HentFeltdata2 finds 2 rows.
        g->LagreVerdiMedData(3101, znr, "1", "", 2);
        g->LagreVerdiMedData(3101, znr, "1", "", 3); // same identity: replaced
        g->LagreVerdiMedData(3101, znr, "2", "", 4); // other qualifier: kept beside it
        EXPECT_EQ(g->HentVerdi(3101, znr, "1", ""), 3);
        EXPECT_EQ(g->SumFelt(3101, znr), 7);
        // LagreVerdi replaces too: 1.5 is overwritten by 2.5, so the sum is 2.5, not 4.
        g->LagreVerdi(3103, znr, 1.5);
        g->LagreVerdi(3103, znr, 2.5);
        EXPECT_EQ(g->SumFelt(3103, znr), 2.5);
        EXPECT_EQ(g->HentSumPeriode(3101, store.DefaultDay(), store.DefaultDay()), 7);
        // Three rows for the default day: the two 3101 rows plus the one 3103 row.
        auto felter = g->HentFelterPeriode(store.DefaultDay(), store.DefaultDay());
        EXPECT_EQ(felter->RecordCount(), 3);
        EXPECT_EQ(g->HentFeltdata2(3101, znr)->RecordCount(), 2);
        g->SlettZnr(znr);
        EXPECT_EQ(g->SumFelt(3101, znr), 0);
    }
    auto kasse = Lag<TKasseOppgjoerGenFelt>();
    // LeggTilVerdi adds to the value under the same field and qualifiers instead of replacing it:
    // 1 + 2 = 3.
    kasse->LeggTilVerdi(10, kasseZnr, "a", "b", 1);
    kasse->LeggTilVerdi(10, kasseZnr, "a", "b", 2);
    EXPECT_EQ(kasse->HentVerdi(10, kasseZnr, "a", "b"), 3) << "added values read as their total";
    // Deleting by the builder's default day with 1 as second argument clears the kasse row written
    // above, so its field sums to 0.
    kasse->SlettDatoKasse(store.DefaultDay(), 1);
    EXPECT_EQ(kasse->SumFelt(10, kasseZnr), 0);
}

TEST(GenFelt, FailedInsertKeepsTheStoredValue) {
    TStoreBuilder store;
    const int znr = store.AddDazirazuzsOppgjoer();
    auto g = Lag<TDazirazuzsOppgjoerGenFelt>();
    g->LagreVerdiMedData(3100, znr, "1", "gln", 5);
    // The key procedure answers a key that is taken: the insert fails.
    store.Exec("UPDATE PROSEDYRE SET SQLTEKST = 'SELECT MIN(DAZIRAZUZSOPPGJOERGENFELTID) FROM "
               "DAZIRAZUZSOPPGJOERGENFELT' WHERE NAVN = 'GET_DAZIRAZUZSOPPGJOERGENFELTID'");
    // The replace of 5 by 6 meets a taken key and throws; the read that follows shows the old row
    // still reads 5, so a failed insert loses nothing.
    EXPECT_ANY_THROW(g->LagreVerdiMedData(3100, znr, "1", "gln", 6));
    EXPECT_EQ(g->HentVerdi(3100, znr, "1", "gln"), 5);
}

// Both tables are remade with only ID, FELTNR, ZNR and VERDI1, with no qualifier columns; the
// InterBase probe below asks about DAGSOPPGJOERGENFELT even for another store, so both are
// changed.
TEST(GenFelt, OlderLayoutIgnoresQualifiers) {
    TStoreBuilder store;
    for (const char* tabell : {"DAGSOPPGJOERGENFELT", "KASSEOPPGJOERGENFELT"}) {
        store.Exec(std::string("DROP TABLE ") + tabell);
        store.Exec(std::string("CREATE TABLE ") + tabell + " (" + tabell +
                   "ID INTEGER PRIMARY KEY, FELTNR INTEGER, ZNR INTEGER, VERDI1 REAL)");
    }
    const int znr = store.AddKasseOppgjoer();
    auto g = Lag<TKasseOppgjoerGenFelt>();
    ASSERT_NE(dynamic_cast<TBaseOppgjoerGenFeltOld*>(g->Utforming()), nullptr);
    g->LagreVerdiMedData(3101, znr, "1", "", 2);
    g->LagreVerdiMedData(3101, znr, "2", "", 4);
    EXPECT_EQ(g->HentVerdi(3101, znr, "1", ""), 4) << "the qualifiers do not tell rows apart";
    // In the older layout HentFeltdata2 returns nullptr rather than a dataset.
    EXPECT_EQ(g->HentFeltdata2(3101, znr), nullptr);
}

// Answers the InterBase system-table probe with the column names given, padded as
// InterBase stores them, and records the statements it was asked.
class TProbeLag : public TDataAccessLayer {
public:
    TProbeLag(std::vector<std::string> kolonner, std::vector<std::string>& sql)
        : TDataAccessLayer("Sirko"), kolonner_(std::move(kolonner)), sql_(sql) {}
    // Every call is recorded, then answered with one RDB$FIELD_NAME column of width 31, one row
    // per given name, positioned on the first row.
    std::unique_ptr<TClientDataSet> OpenQuery(const std::string& sql) override {
        sql_.push_back(sql);
        auto ds = std::make_unique<TClientDataSet>();
        ds->AddFieldDef("RDB$FIELD_NAME", TFieldType::ftString, 31);
        ds->CreateDataSet();
        for (const auto& k : kolonner_)
            ds->AppendRecord({k});
        ds->First();
        return ds;
    }

private:
    std::vector<std::string> kolonner_;
    // A reference to the test's vector: the layer must not outlive it.
    std::vector<std::string>& sql_;
};

TEST(GenFelt, InterBaseProbeMatchesPaddedColumnNames) {
    // Padded names including a lower-case feltdata1 select the new layout; ZNR and VERDI1 alone,
    // or no columns at all, select the older one.
    for (const auto& [kolonner, ny] : std::vector<std::pair<std::vector<std::string>, bool>>{
             {{"ZNR                            ", "feltdata1                      "}, true},
             {{"ZNR", "VERDI1"}, false},
             {{}, false}}) {
        std::vector<std::string> sql;
        // Each layer made copies the column names and writes into sql, which is fresh for every
        // case.
        const TDataAccessLayerClass lagKlasse = [&](const std::string&) {
            return std::make_unique<TProbeLag>(kolonner, sql);
        };
        auto g =
            LagOppgjoerGenFelt<TKassererOppgjoerGenFelt>(lagKlasse, "Sirko", TDialekt::InterBase);
        EXPECT_EQ(dynamic_cast<TBaseOppgjoerGenFeltOld*>(g->Utforming()) == nullptr, ny);
        EXPECT_EQ(g->Utforming()->Tabellprefiks(), "kassereroppgjoer");
        // Exactly one statement is sent, the probe of DAGSOPPGJOERGENFELT, even though the store's
        // own prefix is kassereroppgjoer.
        EXPECT_EQ(sql, std::vector<std::string>{"select * from RDB$RELATION_FIELDS where "
                                                "RDB$RELATION_NAME='DAGSOPPGJOERGENFELT'"});
    }
}

TEST(GenFelt, StoreWithoutLayoutRaisesAClearError) {
    TStoreBuilder store;
    // Constructed without LagOppgjoerGenFelt, the store has a layer class but no layout, and the
    // first write throws with a message naming its prefix.
    TDazirazuzsOppgjoerGenFelt g(&DataAccessLayerClass, "Sirko");
    try {
        g.LagreVerdiMedData(3100, 1, "", "", 1);
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Generiske felter for dazirazuzsoppgjoer: lageret er laget uten "
                               "tabellutforming (bruk LagOppgjoerGenFelt)");
    }
    // With a null layer class the store owns no layer, and reads throw as well.
    TDazirazuzsOppgjoerGenFelt utenLag(nullptr, "Sirko");
    EXPECT_FALSE(utenLag.EierLag());
    EXPECT_THROW(utenLag.SumFelt(1, 1), Exception);
}

} // namespace
} // namespace sirko
