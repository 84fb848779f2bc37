// Field layouts of the report data providers.
#include "RapportDataProvider.h"

#include "core/Text.h"

#include <algorithm>

namespace sirko {

TRapportDataProvider::TRapportDataProvider(TRapportSeksjon& seksjon)
    : seksjon_(seksjon), data_(std::make_unique<TClientDataSet>()) {}

TRapportDataProvider::~TRapportDataProvider() {
    pipeline_.reset(); // the pipeline goes before the table it reads
}

void TRapportDataProvider::Bygg(TKomponentEier* eier) {
    // The pipeline is created first, so a duplicate section name raises EComponentError before any
    // field is defined; the pipeline has no dataset until the last step.
    pipeline_ = std::make_unique<TDataPipeline>(eier, seksjon_.Navn);
    data_->Name = seksjon_.Navn;
    // Fixed fields always come before section fields, so a subclass override sees the fixed
    // definitions already in place.
    LagFasteFelter();
    LagSeksjonsFelter(seksjon_);
    data_->CreateDataSet();
    pipeline_->SettData(data_.get());
}

std::unique_ptr<TRapportDataProvider> TRapportDataProvider::Lag(TRapportSeksjon& seksjon,
                                                                TKomponentEier* eier) {
    std::unique_ptr<TRapportDataProvider> p;
    // Every case reaches the same Bygg call below; only the class, and with it the field layout,
    // differs.
    switch (VelgProviderType(seksjon)) {
    case TProviderType::SQL:
        p.reset(new TRapportSQLDataProvider(seksjon));
        break;
    case TProviderType::Bankkort:
        p.reset(new TRapportBankkortDataProvider(seksjon));
        break;
    case TProviderType::Pose:
        p.reset(new TRapportPoseDataProvider(seksjon));
        break;
    case TProviderType::Mva:
        p.reset(new TRapportMvaDataProvider(seksjon));
        break;
    case TProviderType::Standard:
        p.reset(new TRapportDataProvider(seksjon));
        break;
    }
    // Bygg runs after construction has finished, so its virtual field calls reach the subclass
    // overrides; called from the constructor, they would only reach the base versions.
    p->Bygg(eier);
    return p;
}

void TRapportDataProvider::LagFasteFelter() {
    // Standard sections get these five fixed fields, followed by one numeric field per column.
    data_->AddFieldDef("DATO", TFieldType::ftDateTime);
    data_->AddFieldDef("TYPE", TFieldType::ftInteger);
    data_->AddFieldDef("ZNR", TFieldType::ftInteger);
    data_->AddFieldDef("KASSERERNR", TFieldType::ftString, 50);
    data_->AddFieldDef("KASSERERNAVN", TFieldType::ftString, 50);
}

void TRapportDataProvider::LagSeksjonsFelter(const TRapportSeksjon& seksjon) {
    // Numbering starts at 1 and every field is float whatever the column's own type, so a section
    // with three columns gets FELT1, FELT2 and FELT3.
    for (size_t i = 1; i <= seksjon.Kolonner.size(); ++i)
        data_->AddFieldDef("FELT" + std::to_string(i), TFieldType::ftFloat);
}

// The custom providers keep only these three fixed fields; their base LagSeksjonsFelter adds
// nothing, so each subclass defines its own fields.
void TRapportCustomDataProvider::LagFasteFelter() {
    Tabell().AddFieldDef("DATO", TFieldType::ftDateTime);
    Tabell().AddFieldDef("TYPE", TFieldType::ftInteger);
    Tabell().AddFieldDef("ZNR", TFieldType::ftInteger);
}

// The section's column definitions are ignored; this table always gets the same four float fields.
void TRapportMvaDataProvider::LagSeksjonsFelter(const TRapportSeksjon&) {
    for (const char* navn : {"MVASATS", "NETTOOMSETNING", "MVABELOEP", "BRUTTOOMSETNING"})
        Tabell().AddFieldDef(navn, TFieldType::ftFloat);
}

void TRapportBankkortDataProvider::LagSeksjonsFelter(const TRapportSeksjon&) {
    Tabell().AddFieldDef("NAVN", TFieldType::ftString, 30);
    Tabell().AddFieldDef("ANTALL", TFieldType::ftInteger);
    Tabell().AddFieldDef("BELOEP", TFieldType::ftFloat);
}

void TRapportPoseDataProvider::LagSeksjonsFelter(const TRapportSeksjon&) {
    // The custom fixed fields have no KASSERERNR, so this integer field does not clash with the
    // string field of the standard layout.
    Tabell().AddFieldDef("KASSERERNR", TFieldType::ftInteger);
    Tabell().AddFieldDef("NAVN", TFieldType::ftString, 30);
    Tabell().AddFieldDef("POSENR", TFieldType::ftString, 30);
}

// SQL sections replace even the custom fixed fields, so only DATO and TERSKELOVERSKREDET come
// before the columns.
void TRapportSQLDataProvider::LagFasteFelter() {
    Tabell().AddFieldDef("DATO", TFieldType::ftDateTime);
    Tabell().AddFieldDef("TERSKELOVERSKREDET", TFieldType::ftString, 500);
}

void TRapportSQLDataProvider::LagSeksjonsFelter(const TRapportSeksjon& seksjon) {
    // A column named like a fixed field (DATO) or an earlier column is that field.
    auto finnes = [&](const std::string& navn) {
        // The field definitions are reread for every column, so a column added earlier in this
        // loop counts for the later ones.
        const auto& defs = Tabell().FieldDefs();
        return std::any_of(defs.begin(), defs.end(),
                           [&](const TFieldDef& d) { return SameText(d.Name, navn); });
    };
    // Columns without a field name are skipped, and string fields get width 50. For example,
    // columns named DATO, BELOEP and beloep add only BELOEP, because names are compared without
    // regard to case.
    for (const auto& kolonne : seksjon.Kolonner)
        if (!kolonne->FeltNavn.empty() && !finnes(kolonne->FeltNavn))
            Tabell().AddFieldDef(kolonne->FeltNavn, kolonne->DataType,
                                 kolonne->DataType == TFieldType::ftString ? 50 : 0);
}

TProviderType VelgProviderType(const TRapportSeksjon& seksjon) {
    // ErSQL takes precedence over any fetch code in the list.
    if (seksjon.ErSQL) return TProviderType::SQL;
    std::vector<std::string> elementer = seksjon.Elementer();
    for (auto& e : elementer)
        e = Trim(e);
    auto har = [&](const char* kode) {
        return std::find(elementer.begin(), elementer.end(), kode) != elementer.end();
    };
    // Elements are trimmed and compared whole, so " 102 " matches but "1020" does not. Because the
    // checks run in order, a list holding both 100 and 102 gets the Bankkort provider.
    if (har("102")) return TProviderType::Bankkort;
    if (har("101")) return TProviderType::Pose;
    if (har("100")) return TProviderType::Mva;
    return TProviderType::Standard;
}

} // namespace sirko
