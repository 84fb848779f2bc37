// The finishing steps of an SQL section's result: derived columns (a small
// left-to-right formula over other columns of the row), empty numbers shown as 0, and
// threshold marks. Thresholds are read once per section from FINANSRAPPORTKOLONNE and
// then applied by a function over the dataset, so the check itself needs no database.
#pragma once

#include "DataKriterier.h"
#include "RapportDefinisjon.h"

#include "core/ClientDataSet.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sirko {

class TDataAccessLayer;

// Takes the next operand from the formula text (changed in place): the leading
// operator character, when there is one, and the text up to the next operator.
std::pair<std::string, char> NesteOperand(std::string& formel);

// Left to right, no precedence: "A+B*C" is (A+B)*C. Operands are column names, looked
// up in the source row S (when given and it has the column) and then in the result
// row R; NULL reads as 0. Raises Exception "Felt X som benyttes i formel er ikke
// definert!" for an unknown or empty operand.
double BeregnKolonneFormel(const TFeltDefinisjon& kolonne, const TClientDataSet* kilde,
                           const TClientDataSet& resultat);

// NULL integer, floating-point and money cells of the section's columns become 0.
void VisTommeSomNull(const TFeltDefinisjonListe& kolonner, TClientDataSet& resultat);

// One threshold row of FINANSRAPPORTKOLONNE.
struct TTerskel {
    std::string Tekst;
    std::string FeltNavn;
    double Verdi = 0;
    std::string MindreStorre;
    bool ErProsent = false;
    std::string ProsentAvFelt;
    std::string DataType;
};

inline constexpr const char* kSqlTerskler =
    "SELECT TEKST, FELTNAVN, TERSKELVERDI, TERSKELMINDRESTORRE, FLGTERSKELERPROSENT, "
    "PROSENTAVFELT, DATATYPE FROM FINANSRAPPORTKOLONNE WHERE OPPSETTNR = :OPPSETTNR AND "
    "FELTNAVN <> '' AND TERSKELVERDI IS NOT NULL";

std::vector<TTerskel> LesTerskler(TDataAccessLayer& lag, int oppsettNr);

// Marks every row of R whose checked columns exceed their thresholds (TERSKELOVERSKREDET
// := the column names as comma text) and returns one message line per marked row.
// A column that is missing or not numeric is reported through logFeil and skipped.
std::vector<std::string> SjekkTerskler(const std::vector<TTerskel>& terskler,
                                       TClientDataSet& resultat,
                                       const std::function<void(const std::string&)>& logFeil = {});

} // namespace sirko
