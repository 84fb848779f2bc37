// The mapping of the store's own codes onto the standard's code lists: VAT rates onto
// the standard VAT codes, article groups onto the article groups of list 04, payment
// means and card types onto the payment types of list 12, and the fixed basics this file
// uses from the transaction (11) and event (13) lists.
//
// What the store decides lives in its table SAFTKODE (KODETYPE, NR, STANDARDKODE,
// TEKST), delivered with defaults (schema/Sirko.sql, and the job's database upgrade on
// an older store) and changed by the store's accountant; TSaftKodetabell holds its rows
// and answers by the rules below. A code that is not in the standard's list stops the
// file: a code the store cannot stand behind is not written.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace sirko::saft {

// The kinds of row in SAFTKODE.
inline constexpr const char* kKodeVaregruppe = "VAREGRUPPE";           // NR: goods group
inline constexpr const char* kKodeBetalingsmiddel = "BETALINGSMIDDEL"; // NR: payment means
inline constexpr const char* kKodeBankkort = "BANKKORT";               // NR: card TYPENR
inline constexpr const char* kKodeVare = "VARE";                       // NR: article
inline constexpr const char* kKodeKassesystem = "KASSESYSTEM";         // NR: sales point

// The standard VAT code of an output VAT rate in percent: 25 -> "3", 15 -> "31",
// 12 -> "33", 0 -> "5" (zero-rated: newspapers), or "6" for 0 % sales the store marks as
// outside the VAT act (deposit). None for a rate the standard has no output code for.
std::optional<std::string> StandardMvaKode(double prosent, bool utenforMvaloven = false);

// The predefined payment type (list 12) a payment means' name suggests: cash for the
// means the cashiers count in the drawer, otherwise read from its name (bank card,
// credit card, gift card, mobile payment, deposit voucher), "12999" (other) when the
// name says nothing known.
std::string Betalingstype(const std::string& navn, bool kontant);

// Whether a card type's name (BANKKORT.NAVN) is that of a credit card (American
// Express, Diners Club, a "kredittkort"), not a debit card.
bool ErKredittkort(const std::string& navn);

// Whether the code is in the standard's list ("04" article groups, "12" payment types).
bool IListe(const std::string& liste, const std::string& kode);

struct TSaftKode {
    std::string Standardkode; // predefinedBasicID, or the VAT code of a VARE row
    std::string Tekst;
};

class TSaftKodetabell {
public:
    // One row of SAFTKODE. A code the standard's list does not have, or a kind the file
    // does not know, raises an error naming the row.
    void LeggTil(const std::string& kodetype, int nr, const TSaftKode& kode);
    // The delivered default rows, for a store whose table is missing.
    static TSaftKodetabell Standard();

    // List 04 for a goods group: its own row, else "04999" (other, "Pant") for the
    // deposit groups, else the row NR 0 (delivered: "04003", sale of goods).
    TSaftKode Varegruppe(int gruppe, bool pant) const;
    // List 12 for a payment: cash for a cash means; for a card payment the card type's
    // own row, else "12003" when its name is a credit card's, else the BANKKORT row NR 0
    // (delivered: "12002", debit card); otherwise the means' own row, else its name.
    std::string Betalingstype(int middel, const std::string& navn, bool kontant, int korttype,
                              const std::string& kortnavn) const;
    // Whether the store marks the article's 0 % sales as outside the VAT act (code 6).
    bool UtenforMvaloven(int varenr) const;
    // The till system of a sales point (its row, else NR 0); empty when the store has
    // not named it.
    std::string Kassesystem(int salgssted) const;

private:
    const TSaftKode* Finn(const std::string& kodetype, int nr) const;

    std::map<std::pair<std::string, int>, TSaftKode> koder_;
};

// The basics of lists 11 and 13 the file refers to.
inline constexpr const char* kZRapportBasic = "ZREP";       // 13009
inline constexpr const char* kKontantsalgBasic = "CASHSAL"; // 11001
inline constexpr const char* kReturBasic = "RETURNSAL";     // 11006
// The article group of a line whose article the store does not know.
inline constexpr const char* kUkjentVaregruppe = "0";

} // namespace sirko::saft
