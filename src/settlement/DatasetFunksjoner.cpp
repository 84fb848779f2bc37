// Folding of posting lines. The partner of a duplicate is found through a hash of the
// line key instead of a scan from the first row, so a day of many lines folds in
// linear time; the result is rebuilt once from the surviving rows.
#include "DatasetFunksjoner.h"

#include "core/Exceptions.h"

#include <bit>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace sirko {

namespace {

// What identifies a duplicate's partner, besides FRITEKST1.
struct TLinjeNoekkel {
    int64_t UtsalgsstedNr = 0, AvdelingsNr = 0, KreditKontoNr = 0, DebetKontoNr = 0;
    double MvaProsent = 0;
    std::string FriTekst2, FriTekst3;
    bool operator==(const TLinjeNoekkel&) const = default;
};

struct TLinjeNoekkelHash {
    size_t operator()(const TLinjeNoekkel& k) const {
        size_t h = std::hash<std::string>{}(k.FriTekst2);
        auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mix(std::hash<std::string>{}(k.FriTekst3));
        mix(static_cast<size_t>(k.UtsalgsstedNr));
        mix(static_cast<size_t>(k.AvdelingsNr));
        mix(static_cast<size_t>(k.KreditKontoNr));
        mix(static_cast<size_t>(k.DebetKontoNr));
        // 0.0 and -0.0 compare equal, so they must hash alike.
        const double mva = k.MvaProsent == 0 ? 0.0 : k.MvaProsent;
        mix(std::bit_cast<uint64_t>(mva));
        return h;
    }
};

// The columns the folding reads, looked up once.
struct TKolonner {
    explicit TKolonner(const TClientDataSet& data)
        : UtsalgsstedNr(data.FieldByName("UTSALGSSTEDNR").Index()),
          AvdelingsNr(data.FieldByName("AVDELINGSNR").Index()),
          KreditKontoNr(data.FieldByName("KREDITKONTONR").Index()),
          DebetKontoNr(data.FieldByName("DEBETKONTONR").Index()),
          MvaProsent(data.FieldByName("MVAPROSENT").Index()),
          FriTekst1(data.FieldByName("FRITEKST1").Index()),
          FriTekst2(data.FieldByName("FRITEKST2").Index()),
          FriTekst3(data.FieldByName("FRITEKST3").Index()),
          KreditBeloep(data.FieldByName("KREDITBELOEP").Index()),
          DebetBeloep(data.FieldByName("DEBETBELOEP").Index()),
          AntallRader(data.FieldByName("ANTALLRADER").Index()) {}
    int UtsalgsstedNr, AvdelingsNr, KreditKontoNr, DebetKontoNr, MvaProsent;
    int FriTekst1, FriTekst2, FriTekst3, KreditBeloep, DebetBeloep, AntallRader;
};

struct TLinje {
    TLinjeNoekkel Noekkel;
    std::string FriTekst1;
    Currency Kredit, Debet;
    bool ErDuplikat = false;
    bool Lever = true;
    bool Endret = false; // amounts changed by folding
    bool UtenKilderader = false;
};

TLinje LesLinje(const TClientDataSet& data, const TCell* rad, const TKolonner& k) {
    const TRowView v(data, rad);
    TLinje linje;
    linje.Noekkel.UtsalgsstedNr = v.Value(k.UtsalgsstedNr).AsInteger();
    linje.Noekkel.AvdelingsNr = v.Value(k.AvdelingsNr).AsInteger();
    linje.Noekkel.KreditKontoNr = v.Value(k.KreditKontoNr).AsInteger();
    linje.Noekkel.DebetKontoNr = v.Value(k.DebetKontoNr).AsInteger();
    linje.Noekkel.MvaProsent = v.Value(k.MvaProsent).AsFloat();
    linje.Noekkel.FriTekst2 = v.Value(k.FriTekst2).AsString();
    linje.Noekkel.FriTekst3 = v.Value(k.FriTekst3).AsString();
    linje.FriTekst1 = v.Value(k.FriTekst1).AsString();
    linje.Kredit = v.Value(k.KreditBeloep).AsCurrency();
    linje.Debet = v.Value(k.DebetBeloep).AsCurrency();
    linje.ErDuplikat = linje.FriTekst1 == kDuplikatMerke;
    const Variant antall = v.Value(k.AntallRader);
    linje.UtenKilderader = !antall.IsNull() && antall.AsInteger() == 0;
    return linje;
}

bool KanVaerePartner(const TLinje& linje) {
    return linje.FriTekst1.find("KODE:") == std::string::npos;
}

// Folds each duplicate, in row order, into the first live partner of its key.
void SlaaSammen(std::vector<TLinje>& linjer) {
    std::unordered_map<TLinjeNoekkel, std::deque<size_t>, TLinjeNoekkelHash> partnere;
    for (size_t i = 0; i < linjer.size(); ++i)
        if (KanVaerePartner(linjer[i])) partnere[linjer[i].Noekkel].push_back(i);

    for (TLinje& duplikat : linjer) {
        if (!duplikat.ErDuplikat) continue;
        duplikat.Lever = false;
        auto funnet = partnere.find(duplikat.Noekkel);
        if (funnet == partnere.end() || funnet->second.empty()) continue;
        TLinje& partner = linjer[funnet->second.front()];
        if (partner.Kredit == -duplikat.Kredit && partner.Debet == -duplikat.Debet) {
            partner.Lever = false;
            funnet->second.pop_front();
        } else {
            partner.Kredit += duplikat.Kredit;
            partner.Debet += duplikat.Debet;
            partner.Endret = true;
        }
    }
}

bool SkalBeholdes(const TLinje& linje) {
    return linje.Lever && !linje.ErDuplikat &&
           (linje.Noekkel.KreditKontoNr != 0 || linje.Noekkel.DebetKontoNr != 0) &&
           !linje.UtenKilderader;
}

} // namespace

std::unique_ptr<TClientDataSet> TDatasetFunksjoner::KopierDataset(const TClientDataSet* kilde) {
    if (!kilde) throw Exception("Client not Assigned");
    auto kopi = std::make_unique<TClientDataSet>();
    kopi->Name = kilde->Name;
    kopi->CopyFrom(*kilde);
    return kopi;
}

void TDatasetFunksjoner::SlaaSammenDuplikater(TClientDataSet& data) {
    const TKolonner k(data);
    std::vector<TLinje> linjer;
    linjer.reserve(data.PhysicalRowCount());
    for (size_t i = 0; i < data.PhysicalRowCount(); ++i)
        linjer.push_back(LesLinje(data, data.PhysicalRow(i), k));

    SlaaSammen(linjer);

    TClientDataSet resultat;
    resultat.FieldDefs() = data.FieldDefs();
    resultat.CreateDataSet();
    std::vector<size_t> endredeRader; // the result's row of each changed line
    std::vector<const TLinje*> endredeLinjer;
    for (size_t i = 0; i < linjer.size(); ++i) {
        if (!SkalBeholdes(linjer[i])) continue;
        if (linjer[i].Endret) {
            endredeRader.push_back(resultat.PhysicalRowCount());
            endredeLinjer.push_back(&linjer[i]);
        }
        TCell* til = resultat.AppendPhysicalRow();
        const TCell* fra = data.PhysicalRow(i);
        for (int f = 0; f < resultat.FieldCount(); ++f)
            til[f] = fra[f];
    }
    resultat.EndBulkLoad();
    for (size_t n = 0; n < endredeRader.size(); ++n) {
        resultat.SetRecNo(static_cast<int>(endredeRader[n]) + 1);
        resultat.Edit();
        resultat.Fields(k.KreditBeloep).SetAsCurrency(endredeLinjer[n]->Kredit);
        resultat.Fields(k.DebetBeloep).SetAsCurrency(endredeLinjer[n]->Debet);
        resultat.Post();
    }
    data.CopyFrom(resultat);
}

} // namespace sirko
