// Loading, importing and archiving report definitions.
#include "FinansRapportDefinisjonerdm.h"

#include "core/DateTime.h"
#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "core/Text.h"
#include "services/Loggdm.h"
#include "services/ZRBZIP.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace sirko {

namespace {

// Skriv looks up each report name with this query: an empty result means the row is inserted,
// anything else means it is updated.
constexpr const char* kSqlFinnesFinansRapport =
    "SELECT * FROM FINANSRAPPORT WHERE RAPPORTNAVN=:RAPPORTNAVN";
constexpr const char* kSqlInsertFinansRapport =
    "insert into finansrapport \n"
    "(RAPPORTNAVN, BESKRIVELSE, PERIODE, FLGKANOVERSTYREPERIODE, DATAFETCH,RAPPORT,RAPPORTTYPE) \n"
    "Values \n"
    "(:RAPPORTNAVN,:BESKRIVELSE,:PERIODE,:FLGKANOVERSTYREPERIODE,:DATAFETCH,:RAPPORT,:RAPPORTTYPE)";
// Report rows are built in this statement's placeholder order (description, period, flag, data
// fetch, template, type, name). Skriv therefore passes a row here unchanged, and reorders it only
// for the insert, moving the name at index 6 to the front.
constexpr const char* kSqlUpdateFinansRapport =
    "update finansrapport \n"
    "set  BESKRIVELSE = :BESKRIVELSE , \n"
    "PERIODE = :PERIODE, \n"
    "FLGKANOVERSTYREPERIODE = :FLGKANOVERSTYREPERIODE,\n"
    "DATAFETCH = :DATAFETCH,\n"
    "RAPPORT = :RAPPORT,\n"
    "RAPPORTTYPE =:RAPPORTTYPE \n"
    "where RAPPORTNAVN = :RAPPORTNAVN";
// Skriv(TKolonneFil) runs this once for each layout number in the file before it inserts anything.
// A delivered layout therefore replaces all stored columns of that number, and layouts absent from
// the file are left as they are.
constexpr const char* kSqlDeleteFinansRapportKolonne =
    "delete from FINANSRAPPORTKOLONNE where oppsettnr = :oppsettnr";
constexpr const char* kSqlInsertFinansRapportKolonne =
    "insert into FINANSRAPPORTKOLONNE \n"
    "(OPPSETTNR, DEFNR, TEKST, FUNKTEKST, TITTEL1, TITTEL2, ANTALLTEGN, ANTALLDESIMALER, "
    "FELTNAVN, DATATYPE, TERSKELVERDI, TERSKELMINDRESTORRE, FLGTERSKELERPROSENT, PROSENTAVFELT) \n"
    "values \n"
    "(:OPPSETTNR, :DEFNR, :TEKST, :FUNKTEKST, :TITTEL1, :TITTEL2, :ANTALLTEGN, "
    ":ANTALLDESIMALER,:FELTNAVN,:DATATYPE,:TERSKELVERDI,:TERSKELMINDRESTORRE,"
    ":FLGTERSKELERPROSENT,:PROSENTAVFELT)";
// The SQL file is handled like the column file: each number it carries is deleted first, then its
// records are inserted.
constexpr const char* kSqlDeleteFinansRapportSQL =
    "delete from FINANSRAPPORTSQL where sqlnr = :sqlnr";
constexpr const char* kSqlFinnesFinansRapportSQL =
    "SELECT * FROM FINANSRAPPORTSQL WHERE SQLNR=:SQLNR";
constexpr const char* kSqlInsertFinansRapportSQL =
    "insert into finansrapportsql \n"
    "(sqlnr,databasenavn,sqltekst,navn,linksql,linkfelt) \n"
    "Values \n"
    "(:sqlnr,:databasenavn,:sqltekst,:navn,:linksql,:linkfelt) ";
// Placeholder order is the five data fields followed by the number, which is why Skriv(TSqlFil)
// moves r[0] to the end for this statement.
constexpr const char* kSqlUpdateFinansRapportSQL =
    "update finansrapportsql set DATABASENAVN = :DATABASENAVN, SQLTEKST = :SQLTEKST, "
    "NAVN = :NAVN, LINKSQL = :LINKSQL, LINKFELT = :LINKFELT where SQLNR = :sqlnr";
// The two maxima split the numbers at 1000, matching the filters in kModus. ForeslaaSqlNr picks
// one of them by mode.
constexpr const char* kSqlMaksSqlNrPost =
    "select max(SQLNR) from FINANSRAPPORTSQL where SQLNR >= 1000";
constexpr const char* kSqlMaksSqlNrRapport =
    "select max(SQLNR) from FINANSRAPPORTSQL where SQLNR < 1000";

// One set of three select texts per mode, indexed by modus_. Index 0 reads everything. Index 1
// reads reports not named "Dazirazuz…" and numbers below 1000. Index 2 reads those reports and
// numbers of 1000 and above.
struct TModusTekster {
    const char* Rapporter;
    const char* Kolonner;
    const char* Sql;
};
// Posting reports are those whose name begins with "Dazirazuz", in any letter case.
constexpr TModusTekster kModus[] = {
    {"select * from finansrapport order by rapportnavn",
     "select * from finansrapportkolonne order by OPPSETTNR,DEFNR",
     "select * from finansrapportsql order by sqlnr"},
    {"select * from finansrapport where upper(rapportnavn) not like 'DAZIRAZUZ%' order by "
     "rapportnavn",
     "select * from finansrapportkolonne where oppsettnr<1000 order by OPPSETTNR,DEFNR",
     "select * from finansrapportsql where sqlnr<1000 order by sqlnr"},
    {"select * from finansrapport where upper(rapportnavn) like 'DAZIRAZUZ%' order by rapportnavn",
     "select * from finansrapportkolonne where oppsettnr>=1000 order by OPPSETTNR,DEFNR",
     "select * from finansrapportsql where sqlnr>=1000 order by sqlnr"},
};

// A null field stays a null Variant rather than an empty string, so the database receives NULL.
Variant TekstEllerNull(const TClientDataSet& ds, const char* felt) {
    const TField& f = ds.FieldByName(felt);
    return f.IsNull() ? Variant() : Variant(f.AsString());
}

// The integer conversion can throw on a non-numeric value. Through TPost, Felt turns that into a
// message naming the record and field.
Variant HeltallEllerNull(const TClientDataSet& ds, const char* felt) {
    const TField& f = ds.FieldByName(felt);
    return f.IsNull() ? Variant() : Variant(f.AsVariant().AsInteger());
}

// Used only to compare the archived bytes with the file on disk. A file that cannot be opened
// reads as an empty string.
std::string LesHele(const std::string& sti) {
    std::ifstream inn(sti, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(inn), {});
}

} // namespace

// Loads the lists for the current mode at once, so FinnRapport works as soon as the object exists.
TdmFinansRapportDefinisjoner::TdmFinansRapportDefinisjoner(const TDataAccessLayerClass& lagKlasse,
                                                           std::string programMappe, TLogg* logg,
                                                           const std::string& hovedDatabase)
    : lag_(lagKlasse(hovedDatabase)), programMappe_(std::move(programMappe)), logg_(logg),
      rapporter_(std::make_unique<TRapportListe>()), sql_(std::make_shared<TSQLDefinisjonListe>()) {
    // Paths are built by plain concatenation (programMappe_ + name), so "C:/prog" becomes
    // "C:/prog/". An empty folder stays empty and names resolve against the working directory.
    if (!programMappe_.empty() && programMappe_.back() != '/') programMappe_ += '/';
    OppdaterLister();
}

TdmFinansRapportDefinisjoner::~TdmFinansRapportDefinisjoner() = default;

// Without a log object, messages are dropped; nothing is thrown.
void TdmFinansRapportDefinisjoner::Logg(const std::string& tekst) const {
    if (logg_) logg_->LogError(kModulRapport, tekst);
}

// Returns null when the file is absent, or when its existence cannot be checked (the error-code
// overload answers false). Errors while loading an existing file propagate.
std::unique_ptr<TClientDataSet>
TdmFinansRapportDefinisjoner::LesFil(const std::string& navn) const {
    const std::string sti = programMappe_ + navn;
    std::error_code ec;
    if (!fs::exists(sti, ec)) return nullptr;
    auto ds = std::make_unique<TClientDataSet>();
    ds->LoadFromFile(sti);
    return ds;
}

// Commit is reached only if fn returns normally. An exception from fn leaves the transaction
// uncommitted and propagates to the caller.
void TdmFinansRapportDefinisjoner::IEnTransaksjon(const std::function<void()>& fn) {
    auto transaksjon = lag_->BeginDatabaseTransaction();
    fn();
    transaksjon->Commit();
}

namespace {

// The column types the figures engine knows; any other would run as a float.
bool ErKjentDataType(const std::string& type) {
    // The comparison ignores case and surrounding spaces, so " float " is accepted.
    const std::string t = UpperCase(Trim(type));
    for (const char* kjent : {"DATETIME", "STRING", "BOOLEAN", "INTEGER", "FLOAT", "CURRENCY"})
        if (t == kjent) return true;
    return false;
}

// Runs the reading of one record's field and names the place of a fault.
template <typename F>
auto Felt(const char* fil, int post, const char* felt, F&& les) -> decltype(les()) {
    try {
        return les();
    } catch (const std::exception& e) {
        throw Exception(Format("%s, post %d, felt %s: %s", {fil, post, felt, e.what()}));
    }
}

// One record of a delivered file as it is read: a field that cannot be read names the
// file, the record and the field.
struct TPost {
    // Ds is the dataset itself, so a TPost reads whatever record the cursor is on. It must be used
    // before Next moves the cursor.
    const char* Fil;
    int Nr;
    const TClientDataSet& Ds;

    template <typename F> auto Les(const char* felt, F&& les) const {
        return Felt(Fil, Nr, felt, std::forward<F>(les));
    }
    Variant Tekst(const char* felt) const {
        return Les(felt, [&] { return TekstEllerNull(Ds, felt); });
    }
    Variant Heltall(const char* felt) const {
        return Les(felt, [&] { return HeltallEllerNull(Ds, felt); });
    }
};

} // namespace

// Imports only the delivered files. All of them are read and checked before any write, so one bad
// record rejects the whole delivery and the database stays unchanged. All writes go through one
// transaction, and each file is archived only after the commit.
void TdmFinansRapportDefinisjoner::ImporterDefinisjoner() {
    // Stamped files left by a stopped run are archived first, before new deliveries are handled.
    FullfoerAvbruttBackup();
    std::vector<std::string> levert;
    for (const char* navn : {kFilFinansRapport, kFilFinansRapportKolonne, kFilFinansRapportSQL}) {
        std::error_code ec;
        if (fs::exists(programMappe_ + navn, ec)) levert.push_back(navn);
    }
    // With no delivered file, nothing is read and nothing is written.
    if (levert.empty()) return;

    std::optional<TRapportFil> rapporter;
    std::optional<TKolonneFil> kolonner;
    std::optional<TSqlFil> sql;
    try {
        rapporter = LesRapportFil();
        kolonner = LesKolonneFil();
        sql = LesSqlFil();
    } catch (const std::exception& e) {
        // Rejected files are moved aside, so the same delivery is not retried on the next run.
        Avvis(levert, e.what());
        return;
    }
    // If a write throws, the transaction is not committed, the exception leaves this method, and
    // the delivered files stay in place.
    IEnTransaksjon([&] {
        if (rapporter) Skriv(*rapporter);
        if (kolonner) Skriv(*kolonner);
        if (sql) Skriv(*sql);
    });
    // The result of TaBackup is not checked here. A failed backup has already been logged, and the
    // import still stands.
    for (const std::string& navn : levert)
        TaBackup(programMappe_ + navn);
}

// Imports a single file. Unlike ImporterDefinisjoner, it neither finishes stopped backups nor
// rejects bad files: a read error propagates from the Les… call, and the file stays where it is.
template <typename TFil>
void TdmFinansRapportDefinisjoner::ImporterFil(const char* navn, const std::optional<TFil>& fil) {
    if (!fil) return;
    IEnTransaksjon([&] { Skriv(*fil); });
    TaBackup(programMappe_ + navn);
}

void TdmFinansRapportDefinisjoner::ImporterRapporter() {
    ImporterFil(kFilFinansRapport, LesRapportFil());
}

void TdmFinansRapportDefinisjoner::ImporterKolonner() {
    ImporterFil(kFilFinansRapportKolonne, LesKolonneFil());
}

void TdmFinansRapportDefinisjoner::ImporterSQL() {
    ImporterFil(kFilFinansRapportSQL, LesSqlFil());
}

std::optional<TdmFinansRapportDefinisjoner::TRapportFil>
TdmFinansRapportDefinisjoner::LesRapportFil() const {
    auto fil = Felt(kFilFinansRapport, 0, "-", [&] { return LesFil(kFilFinansRapport); });
    if (!fil) return std::nullopt;
    // Files that lack the RAPPORTTYPE column get type 0 on every row, as do rows whose type is
    // null.
    const bool harType = fil->FieldIndex("RAPPORTTYPE") >= 0;
    // Every record read and converted before the first write.
    TRapportFil resultat;
    int nr = 0;
    for (fil->First(); !fil->Eof(); fil->Next()) {
        const TPost post{kFilFinansRapport, ++nr, *fil};
        const Variant navn = post.Tekst("RAPPORTNAVN");
        // A blank name would match no stored report and cannot be updated later, so it rejects the
        // file.
        if (navn.IsNull() || Trim(navn.AsString()).empty())
            throw Exception(
                Format("%s, post %d, felt RAPPORTNAVN: mangler", {kFilFinansRapport, post.Nr}));
        const Variant periode = post.Heltall("PERIODE");
        const Variant mal = post.Les("RAPPORT", [&] {
            const TField& felt = fil->FieldByName("RAPPORT");
            return felt.IsNull() ? Variant() : Variant(TBytes{felt.AsVariant().AsBytes()});
        });
        const Variant type = post.Les("RAPPORTTYPE", [&] {
            return harType && !fil->FieldByName("RAPPORTTYPE").IsNull()
                       ? HeltallEllerNull(*fil, "RAPPORTTYPE")
                       : Variant(0);
        });
        // A null PERIODE is stored as 1. The element order here is the one Skriv relies on for
        // both statements.
        resultat.Rader.push_back(
            {post.Tekst("BESKRIVELSE"), periode.IsNull() ? Variant(1) : periode,
             post.Tekst("FLGKANOVERSTYREPERIODE"), post.Tekst("DATAFETCH"), mal, type, navn});
    }
    return resultat;
}

// Inserts or updates one row per report and never deletes. Reports missing from the file keep
// their stored definitions, and a name repeated in the file ends with its last record's values.
void TdmFinansRapportDefinisjoner::Skriv(const TRapportFil& fil) {
    for (const auto& r : fil.Rader) {
        auto finnes = lag_->OpenQueryParams(kSqlFinnesFinansRapport, std::vector<Variant>{r[6]});
        if (finnes->IsEmpty())
            lag_->ExecSQLParams(kSqlInsertFinansRapport,
                                std::vector<Variant>{r[6], r[0], r[1], r[2], r[3], r[4], r[5]});
        else
            lag_->ExecSQLParams(kSqlUpdateFinansRapport, r);
    }
}

std::optional<TdmFinansRapportDefinisjoner::TKolonneFil>
TdmFinansRapportDefinisjoner::LesKolonneFil() const {
    auto fil =
        Felt(kFilFinansRapportKolonne, 0, "-", [&] { return LesFil(kFilFinansRapportKolonne); });
    if (!fil) return std::nullopt;
    // Files without FELTNAVN or DATATYPE are refused outright. TERSKELVERDI and the columns after
    // it are optional.
    for (const char* felt : {"FELTNAVN", "DATATYPE"})
        if (fil->FieldIndex(felt) < 0)
            throw Exception(Format("Feilet ved import av FinansRapportKolonne.CDS, felt %s. Filen "
                                   "er av for gammel versjon.",
                                   {felt}));
    const bool harTerskel = fil->FieldIndex("TERSKELVERDI") >= 0;
    TKolonneFil resultat;
    int nr = 0;
    for (fil->First(); !fil->Eof(); fil->Next()) {
        const TPost post{kFilFinansRapportKolonne, ++nr, *fil};
        const int oppsettNr = post.Les(
            "OPPSETTNR", [&] { return fil->FieldByName("OPPSETTNR").AsVariant().AsInteger(); });
        // Layout numbers are collected once per run of equal numbers. An unsorted file such as
        // 1,1,2,1 gives [1,2,1], and Skriv's separate delete pass makes the repeat harmless.
        if (resultat.Oppsett.empty() || resultat.Oppsett.back() != oppsettNr)
            resultat.Oppsett.push_back(oppsettNr);
        const Variant dataType = post.Tekst("DATATYPE");
        if (dataType.IsNull() || !ErKjentDataType(dataType.AsString()))
            throw Exception(Format("%s, post %d, felt DATATYPE: '%s' er ingen kjent kolonnetype "
                                   "(DATETIME, STRING, BOOLEAN, INTEGER, FLOAT, CURRENCY)",
                                   {kFilFinansRapportKolonne, post.Nr,
                                    dataType.IsNull() ? std::string() : dataType.AsString()}));
        // Without threshold columns, the threshold, direction and base field are null and the
        // percent flag is "F".
        Variant terskel, retning, prosent("F"), prosentAv;
        if (harTerskel) {
            terskel = post.Les("TERSKELVERDI", [&] {
                const TField& t = fil->FieldByName("TERSKELVERDI");
                // A blank threshold becomes null. A text column is parsed with StrToFloat, while a
                // numeric column is read directly as a float.
                const std::string tekst = t.IsNull() ? "" : Trim(t.AsString());
                if (tekst.empty()) return Variant();
                return IsTextType(t.DataType()) ? Variant(StrToFloat(tekst)) : Variant(t.AsFloat());
            });
            retning = post.Tekst("TERSKELMINDRESTORRE");
            prosent = post.Tekst("FLGTERSKELERPROSENT");
            prosentAv = post.Tekst("PROSENTAVFELT");
        }
        resultat.Rader.push_back({oppsettNr, post.Heltall("DEFNR"), post.Tekst("TEKST"),
                                  post.Tekst("FUNKTEKST"), post.Tekst("TITTEL1"),
                                  post.Tekst("TITTEL2"), post.Heltall("ANTALLTEGN"),
                                  post.Heltall("ANTALLDESIMALER"), post.Tekst("FELTNAVN"), dataType,
                                  terskel, retning, prosent, prosentAv});
    }
    return resultat;
}

// Every delete runs before the first insert, so a layout number listed twice cannot remove rows
// this loop has just inserted.
void TdmFinansRapportDefinisjoner::Skriv(const TKolonneFil& fil) {
    for (int nr : fil.Oppsett)
        lag_->ExecSQLParams(kSqlDeleteFinansRapportKolonne, std::vector<Variant>{nr});
    for (const auto& r : fil.Rader)
        lag_->ExecSQLParams(kSqlInsertFinansRapportKolonne, r);
}

std::optional<TdmFinansRapportDefinisjoner::TSqlFil>
TdmFinansRapportDefinisjoner::LesSqlFil() const {
    auto fil = Felt(kFilFinansRapportSQL, 0, "-", [&] { return LesFil(kFilFinansRapportSQL); });
    if (!fil) return std::nullopt;
    TSqlFil resultat;
    int nr = 0;
    for (fil->First(); !fil->Eof(); fil->Next()) {
        const TPost post{kFilFinansRapportSQL, ++nr, *fil};
        const int sqlNr =
            post.Les("SQLNR", [&] { return fil->FieldByName("SQLNR").AsVariant().AsInteger(); });
        // Same run-based collection as the layout numbers in LesKolonneFil.
        if (resultat.Nummer.empty() || resultat.Nummer.back() != sqlNr)
            resultat.Nummer.push_back(sqlNr);
        resultat.Rader.push_back({sqlNr, post.Tekst("DATABASENAVN"), post.Tekst("SQLTEKST"),
                                  post.Tekst("NAVN"), post.Heltall("LINKSQL"),
                                  post.Tekst("LINKFELT")});
    }
    return resultat;
}

void TdmFinansRapportDefinisjoner::Skriv(const TSqlFil& fil) {
    for (int nr : fil.Nummer)
        lag_->ExecSQLParams(kSqlDeleteFinansRapportSQL, std::vector<Variant>{nr});
    // After the deletes, the existence check can only find a row inserted earlier in this same
    // loop.
    for (const auto& r : fil.Rader) {
        auto finnes = lag_->OpenQueryParams(kSqlFinnesFinansRapportSQL, std::vector<Variant>{r[0]});
        if (finnes->IsEmpty())
            lag_->ExecSQLParams(kSqlInsertFinansRapportSQL, r);
        else // the file repeats a number: the later record wins
            lag_->ExecSQLParams(kSqlUpdateFinansRapportSQL,
                                std::vector<Variant>{r[1], r[2], r[3], r[4], r[5], r[0]});
    }
}

// Each file is renamed into the rejected folder with a 14-digit time stamp appended. A file that
// cannot be moved is logged on its own, and the closing log line lists only the files that moved.
void TdmFinansRapportDefinisjoner::Avvis(const std::vector<std::string>& navn,
                                         const std::string& grunn) {
    const fs::path mappe = fs::path(programMappe_) / kAvvistMappe;
    const std::string stempel = FormatDateTime("yyyymmddhhnnss", Now());
    std::string flyttet;
    std::error_code ec;
    // A failure to create the folder is ignored here. The renames that follow then fail, and each
    // of them is logged.
    fs::create_directories(mappe, ec);
    for (const std::string& n : navn) {
        const fs::path til = mappe / (n + stempel);
        fs::rename(fs::path(programMappe_) / n, til, ec);
        if (ec)
            Logg("Klarte ikke å flytte " + programMappe_ + n + " til " + til.string() + ": " +
                 ec.message());
        else
            flyttet += " " + til.filename().string();
    }
    Logg("Levering av rapportdefinisjoner avvist, definisjonene i databasen er uendret: " + grunn +
         ". Filene ligger i " + mappe.string() + ":" + flyttet);
}

// Recovers from a run stopped during archiving. Delivered names followed by a stamp in the program
// folder are files already imported but not yet archived, and leftover zip temporaries in the
// backup folder are removed before those files are archived.
void TdmFinansRapportDefinisjoner::FullfoerAvbruttBackup() {
    std::error_code ec;
    std::vector<std::string> stemplede;
    // A delivered file's name followed by its stamp, yyyymmddhhnnss.
    const auto erStemplet = [](const std::string& navn, std::string_view levert) {
        // For a delivered name N, only N followed by exactly 14 digits matches; N itself or N with
        // other suffixes does not.
        return navn.size() == levert.size() + 14 && navn.starts_with(levert) &&
               std::all_of(navn.begin() + static_cast<std::ptrdiff_t>(levert.size()), navn.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    // With the error-code overload, a missing or unreadable folder gives an empty loop instead of
    // an exception.
    for (const auto& oppfoering : fs::directory_iterator(programMappe_, ec)) {
        const std::string n = oppfoering.path().filename().string();
        for (const char* levert :
             {kFilFinansRapport, kFilFinansRapportKolonne, kFilFinansRapportSQL})
            if (erStemplet(n, levert)) stemplede.push_back(oppfoering.path().string());
    }
    const fs::path backup = fs::path(programMappe_) / kBackupMappe;
    for (const auto& oppfoering : fs::directory_iterator(backup, ec)) {
        const std::string n = oppfoering.path().filename().string();
        // The zip tool writes "<archive>.ZIP.XXXXXX" and renames it when done.
        const size_t zip = n.rfind(".ZIP.");
        // ".ZIP." plus six characters is 11 characters. For example, "a.ZIP.ab12cd" has ".ZIP." at
        // index 1 and length 12 = 1 + 11, so it is removed, while a finished "a.ZIP" is kept.
        if (zip != std::string::npos && n.size() == zip + 11) fs::remove(oppfoering.path(), ec);
    }
    // A stamped file was imported; its archive is what the stopped run did not finish.
    for (const std::string& stemplet : stemplede) {
        const std::string feil = Arkiver(stemplet);
        if (!feil.empty()) Logg("Sikkerhetskopi av " + stemplet + " feilet: " + feil);
    }
}

// The file is renamed to its stamped name before zipping. If the run stops midway, the stamped
// file is not re-imported, and the next FullfoerAvbruttBackup archives it. Returns false after
// logging any failure.
bool TdmFinansRapportDefinisjoner::TaBackup(const std::string& sti) {
    const fs::path fil(sti);
    const std::string stemplet = sti + FormatDateTime("yyyymmddhhnnss", Now());
    std::error_code ec;
    fs::rename(fil, stemplet, ec);
    if (ec) {
        Logg("Klarte ikke å gi " + sti + " nytt navn før sikkerhetskopi: " + ec.message());
        return false;
    }
    const std::string feil = Arkiver(stemplet);
    if (!feil.empty()) {
        // After a failed archive, the original name is restored if possible, so the delivery is
        // read again next run. The outcome is added to the log text.
        Logg("Sikkerhetskopi av " + sti + " feilet: " + feil + "; " + GiNavnTilbake(stemplet, sti));
        return false;
    }
    return true;
}

// Zips a stamped file into BACKUP/ under its own name, reads the archive back, and only
// then removes the file. Answers the failure, or empty.
std::string TdmFinansRapportDefinisjoner::Arkiver(const std::string& stemplet) const {
    // The archive is BACKUP/<stamped name>.ZIP, and the entry inside it keeps the stamped name
    // without its folder.
    const std::string stempletNavn = fs::path(stemplet).filename().string();
    const fs::path mappe = fs::path(programMappe_) / kBackupMappe;
    const std::string arkiv = (mappe / (stempletNavn + ".ZIP")).string();
    try {
        fs::create_directories(mappe);
        TZRBZip zip;
        zip.ZipFileName = arkiv;
        zip.Files = stemplet;
        zip.RecurseSubDirs = false;
        zip.StoreFullPath = false;
        // An existing archive of the same name is updated rather than recreated.
        if (fs::exists(arkiv))
            zip.Oppdater();
        else
            zip.LagNy();
        // The stamped file is removed only if the entry read back is byte-for-byte equal to the
        // file. Otherwise the file stays and the caller logs the failure.
        if (TZRBZip::LesFil(arkiv, stempletNavn) != LesHele(stemplet))
            return arkiv + ": arkivet inneholder ikke filen slik den er";
    } catch (const std::exception& e) {
        return arkiv + ": " + e.what();
    }
    std::error_code ec;
    // Write permission is added first so that a read-only file does not stop the removal. A failed
    // removal is only logged, because the archive has already been verified.
    fs::permissions(stemplet, fs::perms::owner_write, fs::perm_options::add, ec);
    fs::remove(stemplet, ec);
    if (ec) Logg("Klarte ikke å slette " + stemplet + ": " + ec.message());
    return {};
}

// Answers a sentence for the caller's log line describing whether the original name was restored.
std::string TdmFinansRapportDefinisjoner::GiNavnTilbake(const std::string& stemplet,
                                                        const std::string& sti) {
    std::error_code ec;
    fs::rename(stemplet, sti, ec);
    if (!ec) return "filen beholdes";
    return "filen fikk ikke navnet tilbake (" + ec.message() + ") og ligger igjen som " + stemplet +
           "; neste kjøring arkiverer den uten å lese den inn på nytt";
}

// Replaces both lists with the current mode's contents. Pointers from FinnRapport or HentRapport
// point into the replaced report list. The SQL list is a shared_ptr, so a holder of the old one
// keeps it alive.
void TdmFinansRapportDefinisjoner::OppdaterLister() {
    const TModusTekster& t = kModus[modus_];
    auto rapporter = lag_->OpenQuery(t.Rapporter);
    auto kolonner = lag_->OpenQuery(t.Kolonner);
    auto sql = lag_->OpenQuery(t.Sql);
    rapporter->First();
    rapporter_ = TRapportListe::LesRapporter(*rapporter, *kolonner);
    sql_ = TSQLDefinisjonListe::LesSQLDefinisjoner(*sql);
}

// Case-insensitive linear search that returns the first match. A name held by several reports
// finds only the earliest in list order.
TRapport* TdmFinansRapportDefinisjoner::FinnRapport(const std::string& navn) const {
    const std::string soek = LowerCase(navn);
    for (int i = 0; i < rapporter_->Count(); ++i)
        if (LowerCase(rapporter_->Items(i).Navn) == soek) return &rapporter_->Items(i);
    return nullptr;
}

TRapport& TdmFinansRapportDefinisjoner::HentRapport(const std::string& navn) const {
    TRapport* r = FinnRapport(navn);
    if (!r) throw Exception("Fant ikke rapportdefinisjonen " + navn);
    return *r;
}

// An invalid mode throws before modus_ changes, so the loaded lists stay as they were.
void TdmFinansRapportDefinisjoner::SettModus(int modus) {
    if (modus < 0 || modus > 2) throw Exception(Format("Ukjent modus %d", {modus}));
    modus_ = modus;
    OppdaterLister();
}

// An empty answer means the number is allowed. Mode 0 has no limits, mode 1 forbids only layout 5,
// and mode 2 requires 1000 or more.
std::string TdmFinansRapportDefinisjoner::SjekkKolonnePost(int oppsettNr) const {
    if (modus_ == 1 && oppsettNr == 5) return "Rapporter kan ikke ha oppsettnr 5";
    if (modus_ == 2 && oppsettNr < 1000)
        return "Dazirazuzsoppgjør kan bare ha oppsettnr større eller lik 1000";
    return "";
}

std::string TdmFinansRapportDefinisjoner::SjekkSqlPost(int sqlNr) const {
    if (modus_ == 1 && sqlNr >= 1000) return "Rapporter kan bare ha sqlnr mindre enn 1000";
    if (modus_ == 2 && sqlNr < 1000)
        return "Dazirazuzsoppgjør kan bare ha sqlnr større eller lik 1000";
    return "";
}

// Next free number in the mode's range: the range maximum plus one, for example 1004 gives 1005.
// With no rows or a null maximum, it answers 1000 in mode 2 and 1 otherwise. Modes 0 and 1 both
// use the range below 1000.
int TdmFinansRapportDefinisjoner::ForeslaaSqlNr() {
    auto ds = lag_->OpenQuery(modus_ == 2 ? kSqlMaksSqlNrPost : kSqlMaksSqlNrRapport);
    if (ds->IsEmpty() || ds->Fields(0).IsNull()) return modus_ == 2 ? 1000 : 1;
    return static_cast<int>(ds->Fields(0).AsVariant().AsInteger()) + 1;
}

// Collects each section's layout number and every SQL number its elements name, skipping elements
// for which SQLNrFraElement answers below 0. Numbers shared between sections appear more than
// once.
TdmFinansRapportDefinisjoner::TFilter
TdmFinansRapportDefinisjoner::FiltrerPaaRapport(const std::string& rapportNavn) const {
    TFilter filter;
    TRapport* rapport = FinnRapport(rapportNavn);
    if (!rapport) return filter; // selects nothing
    for (const auto& seksjon : rapport->Seksjoner) {
        filter.OppsettNr.push_back(seksjon->OppsettNr);
        for (const std::string& element : seksjon->Elementer()) {
            const int nr = TRapportSeksjon::SQLNrFraElement(element);
            if (nr >= 0) filter.SqlNr.push_back(nr);
        }
    }
    return filter;
}

} // namespace sirko
