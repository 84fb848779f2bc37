// Shared by the engine tests: loads the report definitions of a test store into the
// model and runs one by name through a figures module on that store.
#pragma once

#include "engine/FinansOppgjoerdm.h"
#include "engine/RapportDefinisjon.h"

#include "db/BaseDataAccessLayer.h"
#include "support/StoreBuilder.h"

#include <memory>
#include <string>

namespace sirko::testing {

struct TLastedeDefinisjoner {
    std::unique_ptr<TRapportListe> Rapporter;
    std::shared_ptr<TSQLDefinisjonListe> Sql;

    const TRapport* Finn(const std::string& navn) const {
        for (int i = 0; i < Rapporter->Count(); ++i)
            if (Rapporter->Items(i).Navn == navn) return &Rapporter->Items(i);
        return nullptr;
    }
};

inline TLastedeDefinisjoner LastDefinisjoner(TStoreBuilder& store) {
    auto rapporter = store.Query("select * from finansrapport order by rapportnavn");
    auto kolonner = store.Query("select * from finansrapportkolonne order by OPPSETTNR,DEFNR");
    auto sql = store.Query("select * from finansrapportsql order by sqlnr");
    return {TRapportListe::LesRapporter(*rapporter, *kolonner),
            TSQLDefinisjonListe::LesSQLDefinisjoner(*sql)};
}

} // namespace sirko::testing
