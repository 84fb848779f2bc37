// Receipt and settlement payment totals of a day and their comparison.
#include "TallAnalyse.h"

#include "GenFelt.h"

#include "services/ParametereDM.h"

namespace sirko {

// Both data access layers are made here, and both are owned by this object for its lifetime.
TTallAnalyse::TTallAnalyse(const TDataAccessLayerClass& lagKlasse, const std::string& hovedDatabase,
                           const std::string& salgsDatabase, TZRBParams& parametere)
    : doegnregel_(TSalgsdoegnregel::FraParametere(parametere)) {
    // An empty main database name selects both default names, so a sales database name passed with
    // it is not used.
    const bool standard = hovedDatabase.empty();
    hovedLag_ = lagKlasse(standard ? TDatabasenavn().Hoved : hovedDatabase);
    salgsLag_ = lagKlasse(standard ? TDatabasenavn().Salg : salgsDatabase);
    // The tolerance is read as floating point and turned into exact Currency once, so every later
    // comparison uses the same rounded value.
    godkjentAvvik_ = Currency::FromDouble(parametere.ReadFloat("GODKJENTTALLAVVIK"));
}

TTallAnalyse::~TTallAnalyse() = default;

Currency TTallAnalyse::Sum(TDataAccessLayer& lag, const char* sql, const std::vector<Variant>& p) {
    auto ds = lag.OpenQueryParams(sql, p);
    // A missing dataset, no rows, or a NULL from SUM over no matching rows all give a zero amount;
    // for example, a business day without receipts sums to 0.
    if (!ds || ds->IsEmpty() || ds->Fields(0).IsNull()) return Currency();
    return ds->Fields(0).AsCurrency();
}

Currency TTallAnalyse::BongBetalingsmidler(TDateTime dato) {
    const TDateTime dag = DateOf(dato);
    // The cache is keyed by the whole date, so 09:00 and 14:00 of one date share a single query. A
    // sum read while the business day is still open stays cached for this object's lifetime.
    const auto funnet = bongSummer_.find(dag);
    if (funnet != bongSummer_.end()) return funnet->second;
    const TSalgsdoegn doegn = doegnregel_.Doegn(dag);
    const Currency sum =
        Sum(*salgsLag_, kSqlBongBetalingsmidler,
            {Variant::FromDateTime(doegn.Start), Variant::FromDateTime(doegn.Slutt)});
    bongSummer_.emplace(dag, sum);
    return sum;
}

Currency TTallAnalyse::OppgjoerBetalingsmidler(TDateTime dato) {
    return Sum(*hovedLag_, kSqlOppgjoerBetalingsmidler, {Variant::FromDateTime(dato)});
}

std::unique_ptr<TTallAnalyseTall> TTallAnalyse::HentTall(TDateTime dato) {
    auto tall = std::make_unique<TTallAnalyseTall>();
    tall->BongSum = BongBetalingsmidler(dato);
    tall->OppgjoerSum = OppgjoerBetalingsmidler(dato);
    return tall;
}

TKassetall TTallAnalyse::Kassetall(TDateTime dato) {
    TKassetall tall;
    // DateOf drops the time of day before the date is matched against OPPGJOERFORDATO.
    auto ds = hovedLag_->OpenQueryParams(kSqlKassetall, {{Variant::FromDateTime(DateOf(dato))}});
    for (ds->First(); !ds->Eof(); ds->Next()) {
        const TField& forventet = ds->FieldByName("FORVENTET");
        const TField& talt = ds->FieldByName("TALT");
        // Each payment means gets one entry, and a NULL expected or counted sum reads as 0.
        tall[ds->FieldByName("BETALINGSMIDDELNR").AsInteger()] = {
            forventet.IsNull() ? Currency() : forventet.AsCurrency(),
            talt.IsNull() ? Currency() : talt.AsCurrency()};
    }
    return tall;
}

bool TTallAnalyse::ErGodkjent(TDateTime dato) {
    // Each call replaces the stored totals, so a pointer taken earlier from SisteTall no longer
    // points to them. For example, with a tolerance of 0.50, settlements of 1000.00 and receipts
    // of 999.60 differ by 0.40 and are approved.
    sisteTall_ = HentTall(dato);
    return (sisteTall_->OppgjoerSum - sisteTall_->BongSum).Abs() <= godkjentAvvik_.Abs();
}

} // namespace sirko
