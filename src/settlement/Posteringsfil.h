// The posting file: one XML file per exported settlement, which the accounting side
// picks up as QYDazirazuz<key>.xml and reads byte for byte (UTF-8 without byte order
// mark, CR LF, four-blank indent, no line break after the last end tag, attributes in a
// fixed order). Two layouts exist: version 3 for settlements that the sales database's
// stored procedure builds, version 2 for those this program builds. This unit knows the
// layout and nothing of the database: the store gathers a settlement into a
// TPosteringsfil, and the file is written from that alone.
#pragma once

#include "core/Currency.h"
#include "core/DateTime.h"
#include "core/Filer.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sirko {

// The DAZIRAZUZSNAVN of the configuration whose settlements a stored procedure builds.
inline constexpr const char* kDazirazuzsnavnVersjon3 = "Dazirazuzsoppgjoer_v3";

enum class TPosteringsfilVersjon { Versjon2, Versjon3 };

// Version 3 for kDazirazuzsnavnVersjon3, version 2 for every other value.
TPosteringsfilVersjon PosteringsfilVersjon(std::string_view dazirazuzsnavn);

// Header field codes (msc) by column name, without regard to case: VIRKSOMHETSID 7001,
// RESKONTRONR 7002, GLN 7003, FOERSTESALG 7004, SISTESALG 7005, KASSENR 7006,
// FORETAKSNR 7007, JURIDISKNAVN 7008. A column without a code is not written.
std::optional<int> Feltkode(std::string_view kolonne);
inline constexpr int kFeltkodeGln = 7003;
inline constexpr int kFeltkodeFoersteSalg = 7004;
inline constexpr int kFeltkodeSisteSalg = 7005;

// The sales point number as text; sales point 0 is "11".
std::string Lokasjonskode(int utsalgsstedNr);

// Date-times in the file: "yyyy-mm-dd hh:mm:ss".
std::string PosteringsfilDatoTid(TDateTime verdi);

// One header field (an addons element).
struct TTilleggsfelt {
    int Kode = 0;
    std::string Tekst;
    std::optional<std::string> Lokasjon; // the sales point's location code, for GLN only
};

// One posting line: as the posting data gives it, as it is stored, and as the posting
// file writes it (an accinf element). Amounts are whole øre once stored: the store rounds
// them half away from zero, once, so that the sums approval compares are those of the
// file. The VAT rate is exact too (four decimals), as the file writes it.
struct TPosteringslinje {
    TDateTime Dato = 0;
    std::optional<int> UtsalgsstedNr, AvdelingsNr;
    int DebetKontoNr = 0; // 0: no debit side
    Currency DebetBeloep;
    int KreditKontoNr = 0; // 0: no credit side
    Currency KreditBeloep;
    std::optional<Currency> MvaProsent;
    std::optional<std::string> FriTekst1, FriTekst2, FriTekst3;
};

// Everything a posting file says, in the order it says it.
struct TPosteringsfil {
    TPosteringsfilVersjon Versjon = TPosteringsfilVersjon::Versjon2;
    // The program and machine that wrote the file.
    std::string Programversjon, Nettverksadresse, Maskinnavn;
    int Znr = 0;
    TDateTime OppgjoerForDato = 0;
    int Revisjon = 0; // version 3 only
    std::string ButikkNr;
    // The store's GLN names the file (and is the key's GLN under version 3); version 2's
    // key carries the GLN of the settlement's first sales point.
    std::string ButikkGln;
    std::string UtsalgsstedGln;
    std::vector<TTilleggsfelt> Felter;
    std::vector<TPosteringslinje> Linjer;
    // A reversal of this settlement: the ZNR of the replacement that follows it.
    std::optional<int> ReverseresAv;
};

// What a posting file's name says: its day, the settlement whose export wrote it and, for
// a reversal, the settlement it takes back. None for a name of another form.
struct TPosteringsfilnavn {
    TDateTime Dag = 0;
    int Znr = 0;
    std::optional<int> Reverserer;
};
std::optional<TPosteringsfilnavn> LesPosteringsfilnavn(const std::string& navn);

// The reversal of a replaced settlement's file: the same lines with debit and credit
// swapped, so that the ledger can cancel the voucher before the replacement is booked.
// Its key is the replacement's with "-R" and the replaced ZNR after it, so that it sorts
// right before the replacement's file and names both.
TPosteringsfil Reversering(TPosteringsfil erstattet, int erstatterZnr);

// The posting key: "yyyymmdd-GLN-ZNR", under version 3 followed by "-REVISJON"; a
// reversal's: "yyyymmdd-GLN-<replacement's ZNR>-R<ZNR>".
std::string LagNoekkel(const TPosteringsfil& fil, const std::string& gln);
// The GLN of the pky and eanl attributes.
const std::string& TransGln(const TPosteringsfil& fil);
// "QYDazirazuz<key>.xml" with the store's GLN.
std::string Posteringsfilnavn(const TPosteringsfil& fil);

// The failure texts of the trans element and of the header fields, gathered or written.
inline constexpr const char* kFeilTransaksjonsheader =
    "Feilet i opprettelse av transaksjonsheader for konteringsoppgjør: %s";
inline constexpr const char* kFeilRapportheader =
    "Feilet i opprettelse av rapportheader for konteringsoppgjør: %s";
// Runs one part of a posting file and raises its failure with moenster ("%s": the cause).
void MedFeiltekst(const char* moenster, const std::function<void()>& del);

// A text from the store as a posting file may carry it: valid UTF-8 as it is; text kept
// in Windows-1252 converted to UTF-8. A byte Windows-1252 leaves undefined, or a
// character XML 1.0 forbids (control characters but tab, line feed and carriage
// return), raises an error naming felt, so that such a text never reaches a file.
std::string PosteringsfilTekst(std::string_view felt, std::string_view tekst);
// Raises when the file does not parse as XML, naming the fault and where it is.
void KontrollerXml(const std::string& filnavn);

// Writes the document into filnavn, which must not exist yet, and syncs it to the disk.
// A failure in the trans element raises "Feilet i opprettelse av transaksjonsheader for
// konteringsoppgjør: ...", one in the header fields "Feilet i opprettelse av
// rapportheader for konteringsoppgjør: ..."; file system failures pass unchanged.
void SkrivPosteringsfil(const TPosteringsfil& fil, const std::string& filnavn);

// Writes the file into katalog (created when missing) and answers its full name. The
// document is written under its working name (WorkingNameOf: hidden, with a suffix after
// ".xml", so outside QYDazirazuz*.xml), synced, and renamed
// into place over an older file of the same name, so the folder never shows a partly
// written posting file under a name that would be shipped. Nothing is left behind on
// failure. The written document is read back and must parse before it is renamed. A
// store without a GLN, or a name that would lead out of katalog (a "/" in the store's
// GLN), is refused. With TFolderSync::ByCaller the caller syncs katalog afterwards.
std::string LagrePosteringsfil(const TPosteringsfil& fil, const std::string& katalog,
                               TFolderSync mappesynk = TFolderSync::Now);

} // namespace sirko
