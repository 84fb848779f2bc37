// The posting data of a day from definition files delivered beside the program: the
// files are imported and the definition they bring is the one that runs, folded, with
// its record kept in the program folder.
#include "settlement/DazirazuzsOppgjoerData.h"

#include "services/Loggdm.h"
#include "services/ParametereDM.h"
#include "support/StoreBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace sirko {
namespace {

namespace fs = std::filesystem;

TEST(Posteringsdata, ADefinitionDeliveredJustNowIsTheOneThatRuns) {
    testing::TStoreBuilder store;
    TZRBParams parametere;
    parametere.SetLayer(CreateDataAccessLayer("Sirko"));
    parametere.InstallDefaultParams();
    TLogg logg;
    logg.SetLayer(CreateDataAccessLayer("Sirko"));
    store.SetSystemoppsett();
    store.AddBong({.DatoTid = store.DefaultDay() + 0.5});
    for (const auto& fil : fs::directory_iterator(SIRKO_DEFINISJONSMAPPE))
        if (fil.path().extension() == ".CDS")
            fs::copy_file(fil.path(), fs::path(store.ProgramFolder()) / fil.path().filename());

    const TMiljoe miljoe{.LagKlasse = DataAccessLayerClass,
                         .Parametere = &parametere,
                         .Logg = &logg,
                         .ProgramMappe = store.ProgramFolder(),
                         .DBFunksjoner = DBFunksjonerClass};
    TDazirazuzsOppgjoerData data(miljoe);
    EXPECT_TRUE(fs::exists(fs::path(store.ProgramFolder()) / "FINANSRAPPORT.CDS"))
        << "making the object imports nothing";
    data.ImporterDefinisjoner();
    TClientDataSet& rader = data.HentData("Dazirazuzsoppgjoer_v2", store.DefaultDay());
    // One receipt of 100 in cash: its sale and its payment.
    EXPECT_EQ(rader.RecordCount(), 2);
    EXPECT_FALSE(fs::exists(fs::path(store.ProgramFolder()) / kPosteringsdataFil));
    data.LagrePosteringsdata();
    EXPECT_TRUE(fs::exists(fs::path(store.ProgramFolder()) / kPosteringsdataFil));
    EXPECT_FALSE(fs::exists(fs::path(store.ProgramFolder()) / "FINANSRAPPORT.CDS"))
        << "imported and removed";
    EXPECT_THROW(data.HentData("Finnesikke", store.DefaultDay()), Exception);
}

} // namespace
} // namespace sirko
