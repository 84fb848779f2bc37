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
// ImporterDefinisjoner takes the files present as one delivery: every record of every
// file is read and checked first (a truncated or garbled file, a field of the wrong
// type, a column type the engine does not know), and then all of them are written in
// one transaction. A damaged delivery is refused whole: its files are moved into
// AVVIST/ for inspection, out of the next import's way, the definitions in the
// database stay as they were, and the error names the file, the record and the field.
//
// Posting definitions are kept apart by numbering (setup and SQL numbers from 1000,
// report names beginning "Dazirazuz"); the modes select them for a definition editor.
#pragma once

#include "engine/GenFelt.h"
#include "engine/RapportDefinisjon.h"

#include "core/ClientDataSet.h"
#include "db/BaseDataAccessLayer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sirko {

class TLogg;

inline constexpr const char* kFilFinansRapport = "FINANSRAPPORT.CDS";
inline constexpr const char* kFilFinansRapportKolonne = "FINANSRAPPORTKOLONNE.CDS";
inline constexpr const char* kFilFinansRapportSQL = "FINANSRAPPORTSQL.CDS";
inline constexpr const char* kBackupMappe = "BACKUP";
inline constexpr const char* kAvvistMappe = "AVVIST";

class TdmFinansRapportDefinisjoner {
public:
    // programMappe ends with "/"; it holds the delivered files and BACKUP/.
    // The definitions live in the main store (hovedDatabase).
    TdmFinansRapportDefinisjoner(const TDataAccessLayerClass& lagKlasse, std::string programMappe,
                                 TLogg* logg = nullptr,
                                 const std::string& hovedDatabase = TDatabasenavn().Hoved);
    ~TdmFinansRapportDefinisjoner();
    TdmFinansRapportDefinisjoner(const TdmFinansRapportDefinisjoner&) = delete;
    TdmFinansRapportDefinisjoner& operator=(const TdmFinansRapportDefinisjoner&) = delete;

    // Never raises for a damaged delivery: it is refused, moved and logged as an error.
    void ImporterDefinisjoner();
    // One file each, in its own transaction; a damaged file raises and stays in place.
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
    // The checked records of one delivered file, ready to be written.
    struct TRapportFil {
        std::vector<std::vector<Variant>> Rader;
    };
    struct TKolonneFil {
        std::vector<int> Oppsett;
        std::vector<std::vector<Variant>> Rader;
    };
    struct TSqlFil {
        std::vector<int> Nummer;
        std::vector<std::vector<Variant>> Rader;
    };
    // Read and check a delivered file; nullopt when there is none. A fault raises an
    // error naming the file, the record and the field.
    std::optional<TRapportFil> LesRapportFil() const;
    std::optional<TKolonneFil> LesKolonneFil() const;
    std::optional<TSqlFil> LesSqlFil() const;
    void Skriv(const TRapportFil& fil);
    void Skriv(const TKolonneFil& fil);
    void Skriv(const TSqlFil& fil);
    // One checked file written in its own transaction, then archived.
    template <typename TFil> void ImporterFil(const char* navn, const std::optional<TFil>& fil);
    // Moves the files of a refused delivery into AVVIST/, each with a time stamp.
    void Avvis(const std::vector<std::string>& navn, const std::string& grunn);
    // A run stopped between renaming a delivered file for its backup and removing it
    // leaves the stamped file beside the program, and the zip tool's temporary in
    // BACKUP/: the first is archived now, the second removed.
    void FullfoerAvbruttBackup();
    std::string Arkiver(const std::string& stemplet) const;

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
