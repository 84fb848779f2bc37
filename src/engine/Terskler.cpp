// Derived columns, empty-as-zero and threshold marks of SQL sections.
#include "Terskler.h"

#include "core/Exceptions.h"
#include "core/FormatSettings.h"
#include "core/Text.h"
#include "db/BaseDataAccessLayer.h"

namespace sirko {

namespace {

// A formula that starts with one of these characters gets it as the first operator, so the running
// value starts at 0; "-A" gives 0 - A.
bool ErOperator(char c) {
    return c == '+' || c == '-' || c == '*' || c == '/' || c == '%';
}

bool ErTall(TFieldType t) {
    return IsIntegerType(t) || t == TFieldType::ftFloat || t == TFieldType::ftCurrency;
}

// The cell as a number; nullopt when it is text that is not a number.
std::optional<double> SomTall(const TField& felt) {
    // NULL counts as 0, text is trimmed and then parsed, and a boolean counts as 1 or 0.
    if (felt.IsNull()) return 0.0;
    if (IsTextType(felt.DataType())) return TryStrToFloat(Trim(felt.AsString()));
    if (felt.DataType() == TFieldType::ftBoolean) return felt.AsBoolean() ? 1.0 : 0.0;
    return felt.AsFloat();
}

// Only the first character decides; an empty flag is false.
bool ErSann(const std::string& flagg) {
    return !flagg.empty() &&
           (flagg[0] == 'T' || flagg[0] == 't' || flagg[0] == 'Y' || flagg[0] == 'y');
}

} // namespace

// For "A+B*C", the first call returns ("A", 0) and leaves "+B*C", and the second returns ("B",
// '+') and leaves "*C". With two operators in a row, as in "A+*B", the second call returns an
// empty operand.
std::pair<std::string, char> NesteOperand(std::string& formel) {
    char op = 0;
    size_t p = 0;
    if (!formel.empty() && ErOperator(formel[0])) {
        op = formel[0];
        p = 1;
    }
    size_t slutt = p;
    while (slutt < formel.size() && !ErOperator(formel[slutt]))
        ++slutt;
    std::string operand = formel.substr(p, slutt - p);
    formel.erase(0, slutt);
    return {operand, op};
}

double BeregnKolonneFormel(const TFeltDefinisjon& kolonne, const TClientDataSet* kilde,
                           const TClientDataSet& resultat) {
    double v = 0;
    std::string rest = kolonne.FunkTekst;
    while (!rest.empty()) {
        const auto [operand, op] = NesteOperand(rest);
        const TField* felt = nullptr;
        // An empty operand leaves felt null, so the exception below is raised.
        if (!operand.empty()) {
            if (kilde && kilde->FieldIndex(operand) >= 0)
                felt = &kilde->FieldByName(operand);
            else if (resultat.FieldIndex(operand) >= 0)
                felt = &resultat.FieldByName(operand);
        }
        if (!felt) throw Exception("Felt " + operand + " som benyttes i formel er ikke definert!");
        const double a = felt->IsNull() ? 0 : felt->AsFloat();
        // Operator 0 only occurs for a first operand that has no leading operator, and it starts
        // the value.
        switch (op) {
        case 0:
            v = a;
            break;
        case '+':
            v += a;
            break;
        case '-':
            v -= a;
            break;
        case '*':
            v *= a;
            break;
        case '/':
            // Dividing by zero leaves the running value unchanged instead of failing.
            if (a != 0) v /= a;
            break;
        case '%':
            // This gives the running value as a percent of the operand: v = 25 and a = 200 give
            // 12.5. A zero operand gives 100 when v is nonzero, and 0 otherwise.
            v = a != 0 ? v / a * 100 : (v != 0 ? 100 : 0);
            break;
        }
    }
    return v;
}

void VisTommeSomNull(const TFeltDefinisjonListe& kolonner, TClientDataSet& resultat) {
    std::vector<int> felter;
    for (const auto& k : kolonner) {
        const int i = resultat.FieldIndex(k->FeltNavn);
        // Columns the result lacks, and columns that are not integer, floating point or money, are
        // left out, so text cells are never set.
        if (i >= 0 && ErTall(resultat.Fields(i).DataType())) felter.push_back(i);
    }
    if (felter.empty()) return;
    for (resultat.First(); !resultat.Eof(); resultat.Next()) {
        bool endret = false;
        for (int i : felter) {
            if (!resultat.Fields(i).IsNull()) continue;
            // Edit is called once per row, at the first NULL cell, and Post once after all of that
            // row's cells are set.
            if (!endret) resultat.Edit();
            endret = true;
            resultat.Fields(i).SetAsInteger(0);
        }
        if (endret) resultat.Post();
    }
    // The cursor is put back on the first row for whoever reads the result next.
    resultat.First();
}

std::vector<TTerskel> LesTerskler(TDataAccessLayer& lag, int oppsettNr) {
    auto ds = lag.OpenQueryParams(kSqlTerskler, std::vector<Variant>{Variant(oppsettNr)});
    std::vector<TTerskel> terskler;
    for (ds->First(); !ds->Eof(); ds->Next()) {
        TTerskel t;
        t.Tekst = ds->FieldByName("TEKST").AsString();
        t.FeltNavn = ds->FieldByName("FELTNAVN").AsString();
        t.Verdi = ds->FieldByName("TERSKELVERDI").AsFloat();
        t.MindreStorre = ds->FieldByName("TERSKELMINDRESTORRE").AsString();
        t.ErProsent = ErSann(ds->FieldByName("FLGTERSKELERPROSENT").AsString());
        t.ProsentAvFelt = ds->FieldByName("PROSENTAVFELT").AsString();
        // The type is upper-cased here, so the type test in SjekkTerskler matches regardless of
        // how it is stored.
        t.DataType = UpperCase(ds->FieldByName("DATATYPE").AsString());
        terskler.push_back(std::move(t));
    }
    return terskler;
}

std::vector<std::string> SjekkTerskler(const std::vector<TTerskel>& terskler,
                                       TClientDataSet& resultat,
                                       const std::function<void(const std::string&)>& logFeil) {
    std::vector<std::string> linjer;
    const TField* kasserer = resultat.FindField("KASSERERNR");
    // For a single-row result that has KASSERERNR, a cashier number that cannot be read or that
    // equals 0 skips the whole check and returns no lines.
    if (kasserer && resultat.RecordCount() == 1) {
        resultat.First();
        const auto nr = TryStrToInt(Trim(kasserer->AsString()));
        if (!nr || *nr == 0) return linjer;
    }
    const TField* kasserernavn = resultat.FindField("KASSERERNAVN");
    TField* merke = resultat.FindField("TERSKELOVERSKREDET");

    for (resultat.First(); !resultat.Eof(); resultat.Next()) {
        std::vector<std::string> navn, tekster;
        for (const TTerskel& t : terskler) {
            // Only numeric thresholds are checked.
            if (t.DataType == "STRING" || t.DataType == "BOOLEAN" || t.DataType == "DATETIME")
                continue;
            double grense = t.Verdi;
            // A percent threshold is scaled by another column of the row: Verdi 5 with a base
            // column of 2000 gives a limit of 100. A missing or non-numeric base column raises an
            // exception rather than being logged.
            if (t.ErProsent && !t.ProsentAvFelt.empty()) {
                const TField* av = resultat.FindField(t.ProsentAvFelt);
                const auto tall = av ? SomTall(*av) : std::nullopt;
                if (!tall)
                    throw Exception("Feltet " + t.ProsentAvFelt +
                                    " ble ikke funnet, eller kunne ikke konverteres til en "
                                    "numerisk verdi");
                grense = t.Verdi * *tall / 100;
            }
            const TField* felt = resultat.FindField(t.FeltNavn);
            const auto verdi = felt ? SomTall(*felt) : std::nullopt;
            // A failed value skips only this threshold; the row's other thresholds are still
            // checked.
            if (!verdi) {
                if (logFeil)
                    logFeil("Feilet ved konvertering av feltnavn " + t.FeltNavn + " til float. " +
                            (felt ? "'" + felt->AsString() + "' er ikke et gyldig desimaltall"
                                  : "Fant ikke feltet '" + t.FeltNavn + "'"));
                continue;
            }
            // Both comparisons are strict, and any MindreStorre other than ">" or "<" never marks
            // a row.
            if ((t.MindreStorre == ">" && *verdi > grense) ||
                (t.MindreStorre == "<" && *verdi < grense)) {
                navn.push_back(t.FeltNavn);
                tekster.push_back(t.Tekst);
            }
        }
        if (navn.empty()) continue;
        // The mark is written only when the result has a TERSKELOVERSKREDET column; the message
        // line is added either way.
        if (merke) {
            resultat.Edit();
            merke->SetAsString(ToCommaText(navn));
            resultat.Post();
        }
        if (kasserer)
            linjer.push_back("Kasserer " + Trim(kasserer->AsString()) + " " +
                             (kasserernavn ? kasserernavn->AsString() : std::string()) +
                             " har overskredet terskel for " + ToCommaText(tekster) + ".");
        else
            linjer.push_back("Terskel er overskredet for " + ToCommaText(tekster) + ".");
    }
    // After the loop the cursor is returned to the first row.
    resultat.First();
    return linjer;
}

} // namespace sirko
