// The in-memory report definition: a report (FINANSRAPPORT) with its sections, each
// section's columns (FINANSRAPPORTKOLONNE rows of its setup number) and the numbered
// SQL statements (FINANSRAPPORTSQL) the sections fetch from. The data-fetch text of a
// report is split into sections here; the figures module walks each section's fetch
// list. A section refers to the SQL definitions it names through shared ownership,
// so a reload of the definition list never leaves a run with dangling entries, and
// the references are replaced (never appended) on every link.
#pragma once

#include "DataKriterier.h"

#include "core/ClientDataSet.h"
#include "core/Variant.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sirko {

// One column of a setup number.
class TFeltDefinisjon {
public:
    void LesFraDatasett(const TClientDataSet& kolonne);
    // "DATETIME", "STRING", "BOOLEAN", "INTEGER" and "CURRENCY" (money, carried exactly)
    // by name, without regard to case; anything else is floating point.
    static TFieldType DataTypeFraTekst(const std::string& tekst);

    std::string FunkTekst;
    int DefNr = 0;
    int AntallTegn = 0;
    std::string DefNrTekst;
    std::string Tittel2;
    std::string Tittel1;
    int AntallDesimaler = 0;
    std::string FeltNavn;
    TFieldType DataType = TFieldType::ftFloat;
};

using TFeltDefinisjonListe = std::vector<std::unique_ptr<TFeltDefinisjon>>;

// One numbered SQL statement.
class TSQLDefinisjon {
public:
    void LesFraDatasett(const TClientDataSet& sql);
    // One value per ":name" marker of SqlTekst, in order; raises Exception
    // "HentDataFraSQL: Håndterer ikke parameter NAME" for a name outside the fixed list.
    std::vector<Variant> LagParameterVerdier(const TBaseCriteria& kriterier) const;

    int SqlNr = -1;
    std::string DatabaseNavn;
    std::string SqlTekst;
    int LinkSql = 0;
    std::string LinkFelt;
    std::string Navn;
};

using TSQLDefinisjonRef = std::shared_ptr<const TSQLDefinisjon>;

class TSQLDefinisjonListe {
public:
    // Every row of the dataset from the first; the dataset is left on its first row.
    static std::shared_ptr<TSQLDefinisjonListe> LesSQLDefinisjoner(TClientDataSet& sql);

    void Add(std::shared_ptr<TSQLDefinisjon> definisjon) {
        items_.push_back(std::move(definisjon));
    }
    int Count() const { return static_cast<int>(items_.size()); }
    const std::shared_ptr<TSQLDefinisjon>& Items(int index) const { return items_.at(index); }
    // The first entry with that number in list order; null when there is none.
    std::shared_ptr<TSQLDefinisjon> FinnSqlNr(int sqlNr) const;

private:
    std::vector<std::shared_ptr<TSQLDefinisjon>> items_;
};

// One section of a report: an optional header "[Name:Setup]" and a fetch list.
class TRapportSeksjon {
public:
    void LesFraTekst(const std::string& tekst, TClientDataSet& kolonner);
    bool HarLoekke() const { return DataFetch.find('<') != std::string::npos; }
    // n of an element "SQL(n)"; -1 when there is none.
    static int SQLNrFraElement(const std::string& element);
    // The fetch list's elements, split at "," with the blank and quote rules.
    std::vector<std::string> Elementer() const;
    // Replaces SQLDefinisjoner by the entries of the list that the fetch list names
    // (null entries for numbers the list lacks).
    void KoblSQLDefinisjoner(const TSQLDefinisjonListe& liste);
    // Replaces SQLDefinisjoner by new entries holding only their numbers (editor use).
    void LagSQLDefinisjoner();

    TFeltDefinisjonListe Kolonner;
    std::string DataFetch;
    int OppsettNr = -1;
    std::string Navn;
    bool ErSQL = false;
    std::vector<TSQLDefinisjonRef> SQLDefinisjoner;
};

using TRapportSeksjonListe = std::vector<std::unique_ptr<TRapportSeksjon>>;

class TRapport {
public:
    void LesFraDatasett(const TClientDataSet& rapport, TClientDataSet& kolonner);
    // The layout bytes; null when RAPPORT was NULL.
    const std::string* RapportMal() const { return rapportMal_ ? &*rapportMal_ : nullptr; }
    // The data-fetch text split into section texts (";" with the blank and quote rules).
    static std::vector<std::string> DelSeksjoner(const std::string& dataFetch);

    TRapportSeksjonListe Seksjoner;
    int Periode = 0;
    std::string Navn;
    std::string DataFetch;
    std::string Beskrivelse;
    int RapportId = 0;
    bool KanOverstyrePeriode = false;

private:
    std::optional<std::string> rapportMal_;
};

class TRapportListe {
public:
    // One report per row from the report dataset's current row to its end.
    static std::unique_ptr<TRapportListe> LesRapporter(TClientDataSet& rapporter,
                                                       TClientDataSet& kolonner);
    void Add(std::unique_ptr<TRapport> rapport) { items_.push_back(std::move(rapport)); }
    int Count() const { return static_cast<int>(items_.size()); }
    TRapport& Items(int index) const { return *items_.at(index); }

private:
    std::vector<std::unique_ptr<TRapport>> items_;
};

} // namespace sirko
