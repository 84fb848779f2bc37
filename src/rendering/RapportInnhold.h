// The content of a report run, device-neutral: the header texts, and per section the
// columns and the rows as formatted texts (with the number behind each amount for
// spreadsheets). It is computed once from the layout and the pipelines' datasets and
// then paginated for PDF, printer and screen, or written as RTF or Excel, so every
// device shows the same figures in the same order.
#pragma once

#include "RapportMal.h"
#include "core/DateTime.h"

#include <optional>
#include <string>
#include <vector>

namespace sirko {

class TKomponentEier;

enum class TRadType { Data, Gruppe, Sum };

struct TInnholdCelle {
    std::string Tekst;
    std::optional<double> Tall; // the value behind a number cell
};

struct TInnholdRad {
    TRadType Type = TRadType::Data;
    std::string GruppeTekst;           // Gruppe: the day heading
    std::vector<TInnholdCelle> Celler; // Data and Sum: one per column
};

struct TInnholdKolonne {
    std::string Tittel;
    int Bredde = 10; // characters
    int Desimaler = 0;
    bool ErTall = false;
    TJustering Justering = TJustering::Venstre; // resolved: never Auto
    bool Gruppert = true; // thousands grouping; integer fields name things (see FormaterTall)
};

struct TInnholdSeksjon {
    std::string Tittel;
    std::vector<TInnholdKolonne> Kolonner;
    std::vector<TInnholdRad> Rader;
};

struct TRapportInnhold {
    std::string Tittel;
    std::vector<std::string> HodeLinjer;
    std::string Periode; // PERIODEDATO, repeated on the following pages
    TSideRetning Retning = TSideRetning::Auto;
    std::string Utskrevet; // print time as the footer shows it
    std::vector<TInnholdSeksjon> Seksjoner;
};

// Sections whose pipeline the owner does not hold are left out (a layout may name
// pipelines that a run does not fill); a column naming a missing field stays empty.
// The cursors of the datasets read are back where they were afterwards.
TRapportInnhold ByggRapportInnhold(const TRapportMal& mal, const TKomponentEier* eier,
                                   TDateTime utskrevet);

// "1 234 567,89": the regional decimal mark and thousands separator. Integer fields
// are mostly numbers that name things (accounts, departments, ZNR) and are written
// without grouping: account 3000, not 3 000.
std::string FormaterTall(double verdi, int desimaler, bool gruppert = true);

// The date of the total rows and of the day list's "Sum perioden" heading.
inline constexpr TDateTime kSumDato = 58440; // 2059-12-31 (days since 1899-12-30)

} // namespace sirko
