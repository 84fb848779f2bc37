// The report definition store: loads the definitions of FINANSRAPPORT,
// FINANSRAPPORTKOLONNE and FINANSRAPPORTSQL into the model and finds a report by name,
// and imports new or changed definitions delivered beside the program as
// FINANSRAPPORT.CDS, FINANSRAPPORTKOLONNE.CDS and FINANSRAPPORTSQL.CDS (binary or XML
// datapackets). Every delivery is imported once: after the import the file is archived
// into BACKUP/ as a zip file and removed, but only once the archive has been read back
// and holds the file; otherwise the file stays where it was and the next run imports it
// again (the import is idempotent). A file is read and checked whole before anything
// in the database is replaced.
//
// Posting definitions are kept apart by numbering (setup and SQL numbers from 1000,
// report names beginning "Dazirazuz"); the modes select them for a definition editor.
#pragma once

#include "engine/RapportDefinisjon.h"

#include "core/ClientDataSet.h"
#include "db/BaseDataAccessLayer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sirko {

class TLogg;

inline constexpr const char* kFilFinansRapport = "FINANSRAPPORT.CDS";
inline constexpr const char* kFilFinansRapportKolonne = "FINANSRAPPORTKOLONNE.CDS";
inline constexpr const char* kFilFinansRapportSQL = "FINANSRAPPORTSQL.CDS";
inline constexpr const char* kBackupMappe = "BACKUP";

class TdmFinansRapportDefinisjoner {
public:
    // programMappe ends with "/"; it holds the delivered files and BACKUP/.
    TdmFinansRapportDefinisjoner(const TDataAccessLayerClass& lagKlasse, std::string programMappe,
                                 TLogg* logg = nullptr);
    ~TdmFinansRapportDefinisjoner();
    TdmFinansRapportDefinisjoner(const TdmFinansRapportDefinisjoner&) = delete;
    TdmFinansRapportDefinisjoner& operator=(const TdmFinansRapportDefinisjoner&) = delete;

    void ImporterDefinisjoner();
    void ImporterRapporter();
    void ImporterKolonner();
    void ImporterSQL();
    // Archives and removes an imported file; false (logged, file kept under its own
    // name) when the archive could not be made or read back.
    bool TaBackup(const std::string& sti);
    // After a failed backup: gives the stamped file its delivered name back, so the next
    // run imports it again, and says for the log what became of it.
    static std::string GiNavnTilbake(const std::string& stemplet, const std::string& sti);

    // Reloads the lists from the database in the current mode.
    void OppdaterLister();
    // The first report whose name equals navn without regard to case; null when none.
    TRapport* FinnRapport(const std::string& navn) const;
    // As FinnRapport, but a missing report raises an error naming it.
    TRapport& HentRapport(const std::string& navn) const;

    // 0 all, 1 ordinary reports, 2 posting reports; reloads the lists.
    void SettModus(int modus);
    int Modus() const { return modus_; }

    TRapportListe& Rapporter() const { return *rapporter_; }
    // Shared with the figures module, so a reload never frees a list a run still uses.
    const std::shared_ptr<TSQLDefinisjonListe>& SQLDefinisjoner() const { return sql_; }

    // Editing rules of the definition editor. An empty answer accepts the post.
    std::string SjekkKolonnePost(int oppsettNr) const;
    std::string SjekkSqlPost(int sqlNr) const;
    // The SQL number proposed for a new definition in the current mode.
    int ForeslaaSqlNr();
    // The setup and SQL numbers a report's sections use (editor filters).
    struct TFilter {
        std::vector<int> OppsettNr;
        std::vector<int> SqlNr;
    };
    TFilter FiltrerPaaRapport(const std::string& rapportNavn) const;

private:
    // Runs fn in one real transaction of the store's connection: all of it or nothing.
    void IEnTransaksjon(const std::function<void()>& fn);

    void Logg(const std::string& tekst) const;
    std::unique_ptr<TClientDataSet> LesFil(const std::string& navn) const;

    std::unique_ptr<TDataAccessLayer> lag_;
    std::string programMappe_;
    TLogg* logg_;
    int modus_ = 0;
    std::unique_ptr<TRapportListe> rapporter_;
    std::shared_ptr<TSQLDefinisjonListe> sql_;
};

} // namespace sirko
