// Loading, importing and archiving report definitions.
#include "FinansRapportDefinisjonerdm.h"

#include "core/DateTime.h"
#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "core/Text.h"
#include "services/Loggdm.h"
#include "services/ZRBZIP.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

namespace sirko {

namespace {

// Checks by report name whether an import record updates or inserts.
constexpr const char* kSqlFinnesFinansRapport =
    "SELECT * FROM FINANSRAPPORT WHERE RAPPORTNAVN=:RAPPORTNAVN";
// In the insert the name comes first, while the update takes it last. ImporterRapporter keeps rows
// in update order and reorders them for this statement.
constexpr const char* kSqlInsertFinansRapport =
    "insert into finansrapport \n"
    "(RAPPORTNAVN, BESKRIVELSE, PERIODE, FLGKANOVERSTYREPERIODE, DATAFETCH,RAPPORT,RAPPORTTYPE) \n"
    "Values \n"
    "(:RAPPORTNAVN,:BESKRIVELSE,:PERIODE,:FLGKANOVERSTYREPERIODE,:DATAFETCH,:RAPPORT,:RAPPORTTYPE)";
constexpr const char* kSqlUpdateFinansRapport =
    "update finansrapport \n"
    "set  BESKRIVELSE = :BESKRIVELSE , \n"
    "PERIODE = :PERIODE, \n"
    "FLGKANOVERSTYREPERIODE = :FLGKANOVERSTYREPERIODE,\n"
    "DATAFETCH = :DATAFETCH,\n"
    "RAPPORT = :RAPPORT,\n"
    "RAPPORTTYPE =:RAPPORTTYPE \n"
    "where RAPPORTNAVN = :RAPPORTNAVN";
// Removes all columns of one setup number before its columns are inserted again.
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
constexpr const char* kSqlDeleteFinansRapportSQL =
    "delete from FINANSRAPPORTSQL where sqlnr = :sqlnr";
// Checks per SQL number whether a record inserts or updates.
constexpr const char* kSqlFinnesFinansRapportSQL =
    "SELECT * FROM FINANSRAPPORTSQL WHERE SQLNR=:SQLNR";
constexpr const char* kSqlInsertFinansRapportSQL =
    "insert into finansrapportsql \n"
    "(sqlnr,databasenavn,sqltekst,navn,linksql,linkfelt) \n"
    "Values \n"
    "(:sqlnr,:databasenavn,:sqltekst,:navn,:linksql,:linkfelt) ";
constexpr const char* kSqlUpdateFinansRapportSQL =
    "update finansrapportsql set DATABASENAVN = :DATABASENAVN, SQLTEKST = :SQLTEKST, "
    "NAVN = :NAVN, LINKSQL = :LINKSQL, LINKFELT = :LINKFELT where SQLNR = :sqlnr";
// Posting definitions number their SQL from 1000 up, other reports below 1000, matching kModus and
// SjekkSqlPost.
constexpr const char* kSqlMaksSqlNrPost =
    "select max(SQLNR) from FINANSRAPPORTSQL where SQLNR >= 1000";
constexpr const char* kSqlMaksSqlNrRapport =
    "select max(SQLNR) from FINANSRAPPORTSQL where SQLNR < 1000";

// One set of three queries per mode, indexed by modus_ 0 to 2: all definitions, other reports, or
// posting reports.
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

Variant TekstEllerNull(const TClientDataSet& ds, const char* felt) {
    const TField& f = ds.FieldByName(felt);
    // A null field stays null in the database instead of becoming empty text.
    return f.IsNull() ? Variant() : Variant(f.AsString());
}

Variant HeltallEllerNull(const TClientDataSet& ds, const char* felt) {
    const TField& f = ds.FieldByName(felt);
    // As TekstEllerNull, but for whole numbers.
    return f.IsNull() ? Variant() : Variant(f.AsVariant().AsInteger());
}

std::string LesHele(const std::string& sti) {
    std::ifstream inn(sti, std::ios::binary);
    // The whole file is read as raw bytes. A file that cannot be opened reads as empty text.
    return std::string(std::istreambuf_iterator<char>(inn), {});
}

} // namespace

// The lists load at once, so the database must answer during construction. SettModus reloads them
// later.
TdmFinansRapportDefinisjoner::TdmFinansRapportDefinisjoner(const TDataAccessLayerClass& lagKlasse,
                                                           std::string programMappe, TLogg* logg)
    : lag_(lagKlasse("Sirko")), programMappe_(std::move(programMappe)), logg_(logg),
      rapporter_(std::make_unique<TRapportListe>()), sql_(std::make_shared<TSQLDefinisjonListe>()) {
    // Example: "prog" becomes "prog/", so file names can be appended. An empty folder stays empty,
    // so paths stay relative.
    if (!programMappe_.empty() && programMappe_.back() != '/') programMappe_ += '/';
    OppdaterLister();
}

TdmFinansRapportDefinisjoner::~TdmFinansRapportDefinisjoner() = default;

void TdmFinansRapportDefinisjoner::Logg(const std::string& tekst) const {
    // Without a log object, messages are dropped.
    if (logg_) logg_->LogError(kModulRapport, tekst);
}

std::unique_ptr<TClientDataSet>
TdmFinansRapportDefinisjoner::LesFil(const std::string& navn) const {
    // Returns nullptr when the file is absent, which every import treats as nothing to do. Errors
    // from LoadFromFile propagate.
    const std::string sti = programMappe_ + navn;
    std::error_code ec;
    if (!fs::exists(sti, ec)) return nullptr;
    auto ds = std::make_unique<TClientDataSet>();
    ds->LoadFromFile(sti);
    return ds;
}

void TdmFinansRapportDefinisjoner::IEnTransaksjon(const std::function<void()>& fn) {
    // Commit runs only after fn returns. An exception from fn skips Commit and propagates to the
    // caller.
    auto transaksjon = lag_->BeginDatabaseTransaction();
    fn();
    transaksjon->Commit();
}

void TdmFinansRapportDefinisjoner::ImporterDefinisjoner() {
    // Each file has its own transaction and backup, so an exception in one import stops the later
    // ones while earlier ones stay committed.
    ImporterRapporter();
    ImporterKolonner();
    ImporterSQL();
}

void TdmFinansRapportDefinisjoner::ImporterRapporter() {
    auto fil = LesFil(kFilFinansRapport);
    if (!fil) return;
    // Files without RAPPORTTYPE import every report with type 0.
    const bool harType = fil->FieldIndex("RAPPORTTYPE") >= 0;
    // Every record read and converted before the first write.
    std::vector<std::vector<Variant>> rader;
    for (fil->First(); !fil->Eof(); fil->Next()) {
        const Variant periode = HeltallEllerNull(*fil, "PERIODE");
        const TField& mal = fil->FieldByName("RAPPORT");
        // Row order: description, period (1 when missing), override flag, data fetch, template
        // bytes, type, then the name at index 6.
        rader.push_back(
            {TekstEllerNull(*fil, "BESKRIVELSE"), periode.IsNull() ? Variant(1) : periode,
             TekstEllerNull(*fil, "FLGKANOVERSTYREPERIODE"), TekstEllerNull(*fil, "DATAFETCH"),
             mal.IsNull() ? Variant() : Variant(TBytes{mal.AsVariant().AsBytes()}),
             harType && !fil->FieldByName("RAPPORTTYPE").IsNull()
                 ? HeltallEllerNull(*fil, "RAPPORTTYPE")
                 : Variant(0),
             TekstEllerNull(*fil, "RAPPORTNAVN")});
    }
    // The dataset is released before the database writes and before TaBackup moves the file.
    fil.reset();
    IEnTransaksjon([&] {
        for (const auto& r : rader) {
            auto finnes =
                lag_->OpenQueryParams(kSqlFinnesFinansRapport, std::vector<Variant>{r[6]});
            // Each name is checked inside the transaction, so an update replaces an existing
            // definition field by field.
            if (finnes->IsEmpty())
                lag_->ExecSQLParams(kSqlInsertFinansRapport,
                                    std::vector<Variant>{r[6], r[0], r[1], r[2], r[3], r[4], r[5]});
            else
                lag_->ExecSQLParams(kSqlUpdateFinansRapport, r);
        }
    });
    // The backup runs only after a commit. If the transaction throws, the file stays in place and
    // is read again by the next import.
    TaBackup(programMappe_ + kFilFinansRapport);
}

void TdmFinansRapportDefinisjoner::ImporterKolonner() {
    auto fil = LesFil(kFilFinansRapportKolonne);
    if (!fil) return;
    // A file missing either field is refused before anything is deleted.
    for (const char* felt : {"FELTNAVN", "DATATYPE"})
        if (fil->FieldIndex(felt) < 0)
            throw Exception(Format("Feilet ved import av FinansRapportKolonne.CDS, felt %s. Filen "
                                   "er av for gammel versjon.",
                                   {felt}));
    // Files without threshold fields import null thresholds with the percent flag "F".
    const bool harTerskel = fil->FieldIndex("TERSKELVERDI") >= 0;
    std::vector<int> oppsett;
    std::vector<std::vector<Variant>> rader;
    for (fil->First(); !fil->Eof(); fil->Next()) {
        const int oppsettNr = fil->FieldByName("OPPSETTNR").AsInteger();
        // Collapses runs of one setup number. A number that appears again later is listed twice,
        // and the second delete just finds nothing.
        if (oppsett.empty() || oppsett.back() != oppsettNr) oppsett.push_back(oppsettNr);
        Variant terskel, retning, prosent("F"), prosentAv;
        if (harTerskel) {
            const TField& t = fil->FieldByName("TERSKELVERDI");
            const std::string tekst = t.IsNull() ? "" : Trim(t.AsString());
            // A blank threshold stays null. Text fields are parsed with StrToFloat, numeric fields
            // read as they are.
            if (!tekst.empty())
                terskel =
                    IsTextType(t.DataType()) ? Variant(StrToFloat(tekst)) : Variant(t.AsFloat());
            retning = TekstEllerNull(*fil, "TERSKELMINDRESTORRE");
            prosent = TekstEllerNull(*fil, "FLGTERSKELERPROSENT");
            prosentAv = TekstEllerNull(*fil, "PROSENTAVFELT");
        }
        rader.push_back({oppsettNr, HeltallEllerNull(*fil, "DEFNR"), TekstEllerNull(*fil, "TEKST"),
                         TekstEllerNull(*fil, "FUNKTEKST"), TekstEllerNull(*fil, "TITTEL1"),
                         TekstEllerNull(*fil, "TITTEL2"), HeltallEllerNull(*fil, "ANTALLTEGN"),
                         HeltallEllerNull(*fil, "ANTALLDESIMALER"),
                         TekstEllerNull(*fil, "FELTNAVN"), TekstEllerNull(*fil, "DATATYPE"),
                         terskel, retning, prosent, prosentAv});
    }
    fil.reset();
    IEnTransaksjon([&] {
        // Each setup's old columns are deleted before the file's are inserted, so the file
        // replaces whole setups. Setups not in the file keep their columns.
        for (int nr : oppsett)
            lag_->ExecSQLParams(kSqlDeleteFinansRapportKolonne, std::vector<Variant>{nr});
        for (const auto& r : rader)
            lag_->ExecSQLParams(kSqlInsertFinansRapportKolonne, r);
    });
    TaBackup(programMappe_ + kFilFinansRapportKolonne);
}

void TdmFinansRapportDefinisjoner::ImporterSQL() {
    auto fil = LesFil(kFilFinansRapportSQL);
    if (!fil) return;
    std::vector<int> nummer;
    std::vector<std::vector<Variant>> rader;
    for (fil->First(); !fil->Eof(); fil->Next()) {
        const int sqlNr = fil->FieldByName("SQLNR").AsInteger();
        // The SQL numbers to delete are collected the same way as setup numbers in
        // ImporterKolonner.
        if (nummer.empty() || nummer.back() != sqlNr) nummer.push_back(sqlNr);
        rader.push_back({sqlNr, TekstEllerNull(*fil, "DATABASENAVN"),
                         TekstEllerNull(*fil, "SQLTEKST"), TekstEllerNull(*fil, "NAVN"),
                         HeltallEllerNull(*fil, "LINKSQL"), TekstEllerNull(*fil, "LINKFELT")});
    }
    fil.reset();
    IEnTransaksjon([&] {
        // The file's numbers are deleted first, so a number found again here was inserted by an
        // earlier row of the same file.
        for (int nr : nummer)
            lag_->ExecSQLParams(kSqlDeleteFinansRapportSQL, std::vector<Variant>{nr});
        for (const auto& r : rader) {
            auto finnes =
                lag_->OpenQueryParams(kSqlFinnesFinansRapportSQL, std::vector<Variant>{r[0]});
            if (finnes->IsEmpty())
                lag_->ExecSQLParams(kSqlInsertFinansRapportSQL, r);
            else // the file repeats a number: the later record wins
                lag_->ExecSQLParams(kSqlUpdateFinansRapportSQL,
                                    std::vector<Variant>{r[1], r[2], r[3], r[4], r[5], r[0]});
        }
    });
    // Runs only once the transaction has committed.
    TaBackup(programMappe_ + kFilFinansRapportSQL);
}

bool TdmFinansRapportDefinisjoner::TaBackup(const std::string& sti) {
    const fs::path fil(sti);
    // The stamp is a 14-digit yyyymmddhhnnss time appended to the full file name. The archive is
    // that stamped name plus ".ZIP" in kBackupMappe.
    const std::string stemplet = sti + FormatDateTime("yyyymmddhhnnss", Now());
    const std::string stempletNavn = fs::path(stemplet).filename().string();
    std::error_code ec;
    // Renaming first moves the import file out of the name LesFil looks for, so it will not be
    // imported again.
    fs::rename(fil, stemplet, ec);
    // If the rename fails, the file keeps its name and is read again by the next import.
    if (ec) {
        Logg("Klarte ikke å gi " + sti + " nytt navn før sikkerhetskopi: " + ec.message());
        return false;
    }
    const fs::path mappe = fs::path(programMappe_) / kBackupMappe;
    const std::string arkiv = (mappe / (stempletNavn + ".ZIP")).string();
    std::string feil;
    try {
        // Errors here throw and are caught below, which gives the file its name back.
        fs::create_directories(mappe);
        TZRBZip zip;
        zip.ZipFileName = arkiv;
        zip.Files = stemplet;
        zip.RecurseSubDirs = false;
        zip.StoreFullPath = false;
        // An archive with the same stamped name already in place is updated rather than replaced.
        if (fs::exists(arkiv))
            zip.Oppdater();
        else
            zip.LagNy();
        // Compares the archived bytes with the file on disk; the file is deleted only when they
        // match.
        if (TZRBZip::LesFil(arkiv, stempletNavn) != LesHele(stemplet))
            feil = "arkivet inneholder ikke filen slik den er";
    } catch (const std::exception& e) {
        feil = e.what();
    }
    // On any failure the file is renamed back, and the log says whether that worked.
    if (!feil.empty()) {
        Logg("Sikkerhetskopi av " + sti + " til " + arkiv + " feilet: " + feil + "; " +
             GiNavnTilbake(stemplet, sti));
        return false;
    }
    // Owner write is added so a read-only file can be removed. ec is reused, so only the removal's
    // error is logged.
    fs::permissions(stemplet, fs::perms::owner_write, fs::perm_options::add, ec);
    fs::remove(stemplet, ec);
    if (ec) Logg("Klarte ikke å slette " + stemplet + ": " + ec.message());
    // Returns true once the archive matches, even when deleting the stamped file failed.
    return true;
}

std::string TdmFinansRapportDefinisjoner::GiNavnTilbake(const std::string& stemplet,
                                                        const std::string& sti) {
    // Returns text for the caller's log line rather than logging it itself.
    std::error_code ec;
    fs::rename(stemplet, sti, ec);
    if (!ec) return "filen beholdes";
    return "filen fikk ikke navnet tilbake (" + ec.message() + ") og ligger igjen som " + stemplet +
           "; den leses ikke inn på nytt";
}

void TdmFinansRapportDefinisjoner::OppdaterLister() {
    const TModusTekster& t = kModus[modus_];
    // All three queries use the current mode, so the lists always match modus_.
    auto rapporter = lag_->OpenQuery(t.Rapporter);
    auto kolonner = lag_->OpenQuery(t.Kolonner);
    auto sql = lag_->OpenQuery(t.Sql);
    rapporter->First();
    // Replaces both lists. TRapport pointers from earlier FinnRapport or HentRapport calls belong
    // to the replaced list.
    rapporter_ = TRapportListe::LesRapporter(*rapporter, *kolonner);
    sql_ = TSQLDefinisjonListe::LesSQLDefinisjoner(*sql);
}

TRapport* TdmFinansRapportDefinisjoner::FinnRapport(const std::string& navn) const {
    // A linear, case-insensitive search where the first match wins. An unknown name gives nullptr.
    const std::string soek = LowerCase(navn);
    for (int i = 0; i < rapporter_->Count(); ++i)
        if (LowerCase(rapporter_->Items(i).Navn) == soek) return &rapporter_->Items(i);
    return nullptr;
}

TRapport& TdmFinansRapportDefinisjoner::HentRapport(const std::string& navn) const {
    TRapport* r = FinnRapport(navn);
    // For callers that need a definition; a missing one raises instead of returning null.
    if (!r) throw Exception("Fant ikke rapportdefinisjonen " + navn);
    return *r;
}

void TdmFinansRapportDefinisjoner::SettModus(int modus) {
    // An unknown mode raises before anything changes, so modus_ and the lists stay as they were.
    if (modus < 0 || modus > 2) throw Exception(Format("Ukjent modus %d", {modus}));
    modus_ = modus;
    OppdaterLister();
}

// An empty result means the number is accepted. Mode 0 accepts every number.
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

int TdmFinansRapportDefinisjoner::ForeslaaSqlNr() {
    // The next free number is one above the highest in the mode's range. Example: a highest number
    // of 1007 gives 1008.
    auto ds = lag_->OpenQuery(modus_ == 2 ? kSqlMaksSqlNrPost : kSqlMaksSqlNrRapport);
    // An empty range starts at 1000 for posting definitions and at 1 otherwise. Modes 0 and 1 both
    // use the report range.
    if (ds->IsEmpty() || ds->Fields(0).IsNull()) return modus_ == 2 ? 1000 : 1;
    return static_cast<int>(ds->Fields(0).AsVariant().AsInteger()) + 1;
}

TdmFinansRapportDefinisjoner::TFilter
TdmFinansRapportDefinisjoner::FiltrerPaaRapport(const std::string& rapportNavn) const {
    TFilter filter;
    TRapport* rapport = FinnRapport(rapportNavn);
    // An unknown report gives an empty filter, which selects nothing.
    if (!rapport) return filter; // selects nothing
    for (const auto& seksjon : rapport->Seksjoner) {
        filter.OppsettNr.push_back(seksjon->OppsettNr);
        for (const std::string& element : seksjon->Elementer()) {
            const int nr = TRapportSeksjon::SQLNrFraElement(element);
            // Elements that name no SQL number (a result below 0) are left out.
            if (nr >= 0) filter.SqlNr.push_back(nr);
        }
    }
    return filter;
}

} // namespace sirko
