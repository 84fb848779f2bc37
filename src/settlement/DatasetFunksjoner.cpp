// Folding of posting lines. The partner of a duplicate is found through a hash table of
// the line keys instead of a scan from the first row, so a day of many lines folds in
// linear time; the result is rebuilt once from the surviving rows.
#include "DatasetFunksjoner.h"

#include "core/Exceptions.h"

#include <bit>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sirko {

namespace {

// What identifies a duplicate's partner, besides FRITEKST1. The texts point into the
// dataset's cells, which stay put until the result replaces them.
struct TLinjeNoekkel {
    int64_t UtsalgsstedNr = 0, AvdelingsNr = 0, KreditKontoNr = 0, DebetKontoNr = 0;
    double MvaProsent = 0;
    std::string_view FriTekst2, FriTekst3;
    bool operator==(const TLinjeNoekkel&) const = default;
};

struct TLinjeNoekkelHash {
    size_t operator()(const TLinjeNoekkel& k) const {
        size_t h = std::hash<std::string_view>{}(k.FriTekst2);
        auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mix(std::hash<std::string_view>{}(k.FriTekst3));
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
    std::string_view FriTekst1;
    Currency Kredit, Debet;
    bool ErDuplikat = false;
    bool Lever = true;
    bool Endret = false; // amounts changed by folding
    bool UtenKilderader = false;
};

// A text cell as it is stored; other kinds (a definition may type a text column
// otherwise) as their text, kept alive in tekster.
std::string_view Tekst(const TClientDataSet& data, const TCell* rad, int felt,
                       std::deque<std::string>& tekster) {
    if (rad[felt].IsNull()) return {};
    if (IsTextType(data.Fields(felt).DataType())) return rad[felt].GetText();
    tekster.push_back(TRowView(data, rad).Value(felt).AsString());
    return tekster.back();
}

TLinje LesLinje(const TClientDataSet& data, const TCell* rad, const TKolonner& k,
                std::deque<std::string>& tekster) {
    const TRowView v(data, rad);
    TLinje linje;
    linje.Noekkel.UtsalgsstedNr = v.Value(k.UtsalgsstedNr).AsInteger();
    linje.Noekkel.AvdelingsNr = v.Value(k.AvdelingsNr).AsInteger();
    linje.Noekkel.KreditKontoNr = v.Value(k.KreditKontoNr).AsInteger();
    linje.Noekkel.DebetKontoNr = v.Value(k.DebetKontoNr).AsInteger();
    linje.Noekkel.MvaProsent = v.Value(k.MvaProsent).AsFloat();
    linje.Noekkel.FriTekst2 = Tekst(data, rad, k.FriTekst2, tekster);
    linje.Noekkel.FriTekst3 = Tekst(data, rad, k.FriTekst3, tekster);
    linje.FriTekst1 = Tekst(data, rad, k.FriTekst1, tekster);
    linje.Kredit = v.Value(k.KreditBeloep).AsCurrency();
    linje.Debet = v.Value(k.DebetBeloep).AsCurrency();
    linje.ErDuplikat = linje.FriTekst1 == kDuplikatMerke;
    const Variant antall = v.Value(k.AntallRader);
    linje.UtenKilderader = !antall.IsNull() && antall.AsInteger() == 0;
    return linje;
}

bool KanVaerePartner(const TLinje& linje) {
    return linje.FriTekst1.find("KODE:") == std::string_view::npos;
}

// The partners of each key, as chains in row order: an open-addressing table of the
// keys (one slot per key: a line that shows the key, and the key's first live partner)
// and, per line, the next partner of its key. No allocation per line.
class TPartnere {
public:
    explicit TPartnere(const std::vector<TLinje>& linjer)
        : linjer_(linjer), maske_(std::bit_ceil(2 * linjer.size() + 1) - 1),
          noekkelLinje_(maske_ + 1, kIngen), foerste_(maske_ + 1, kIngen),
          neste_(linjer.size(), kIngen) {
        for (size_t i = linjer.size(); i-- > 0;) {
            if (!KanVaerePartner(linjer[i])) continue;
            const size_t plass = Plass(linjer[i].Noekkel);
            if (noekkelLinje_[plass] == kIngen) noekkelLinje_[plass] = i;
            neste_[i] = foerste_[plass];
            foerste_[plass] = i;
        }
    }

    static constexpr size_t kIngen = SIZE_MAX;

    // The slot of the key: where it is, or the free slot where it would go.
    size_t Plass(const TLinjeNoekkel& noekkel) const {
        for (size_t plass = TLinjeNoekkelHash{}(noekkel)&maske_;; plass = (plass + 1) & maske_)
            if (noekkelLinje_[plass] == kIngen || linjer_[noekkelLinje_[plass]].Noekkel == noekkel)
                return plass;
    }
    // The first live partner in the slot, or kIngen.
    size_t Foerste(size_t plass) const { return foerste_[plass]; }
    // The first partner has cancelled out: the next one takes its place.
    void FjernFoerste(size_t plass) { foerste_[plass] = neste_[foerste_[plass]]; }

private:
    const std::vector<TLinje>& linjer_;
    size_t maske_;
    std::vector<size_t> noekkelLinje_, foerste_, neste_;
};

// Folds each duplicate, in row order, into the first live partner of its key.
void SlaaSammen(std::vector<TLinje>& linjer) {
    TPartnere partnere(linjer);
    for (TLinje& duplikat : linjer) {
        if (!duplikat.ErDuplikat) continue;
        duplikat.Lever = false;
        const size_t plass = partnere.Plass(duplikat.Noekkel);
        if (partnere.Foerste(plass) == TPartnere::kIngen) continue;
        TLinje& partner = linjer[partnere.Foerste(plass)];
        if (partner.Kredit == -duplikat.Kredit && partner.Debet == -duplikat.Debet) {
            partner.Lever = false;
            partnere.FjernFoerste(plass);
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
    std::deque<std::string> tekster; // stable: the keys point into them
    linjer.reserve(data.PhysicalRowCount());
    for (size_t i = 0; i < data.PhysicalRowCount(); ++i)
        linjer.push_back(LesLinje(data, data.PhysicalRow(i), k, tekster));

    SlaaSammen(linjer);

    // The surviving rows' cells are moved out (the dataset owns them and is not const)
    // and back in, so no cell is copied. The keys that point into them are not used
    // after this.
    const int felter = data.FieldCount();
    std::vector<TCell> beholdt;
    beholdt.reserve(linjer.size() * static_cast<size_t>(felter));
    std::vector<size_t> endredeRader; // the result's row of each changed line
    std::vector<const TLinje*> endredeLinjer;
    size_t rader = 0;
    for (size_t i = 0; i < linjer.size(); ++i) {
        if (!SkalBeholdes(linjer[i])) continue;
        if (linjer[i].Endret) {
            endredeRader.push_back(rader);
            endredeLinjer.push_back(&linjer[i]);
        }
        TCell* fra = const_cast<TCell*>(data.PhysicalRow(i));
        for (int f = 0; f < felter; ++f)
            beholdt.push_back(std::move(fra[f]));
        ++rader;
    }
    data.EmptyDataSet();
    for (size_t r = 0; r < rader; ++r) {
        TCell* til = data.AppendPhysicalRow();
        for (int f = 0; f < felter; ++f)
            til[f] = std::move(beholdt[r * felter + f]);
    }
    data.EndBulkLoad();
    for (size_t n = 0; n < endredeRader.size(); ++n) {
        data.SetRecNo(static_cast<int>(endredeRader[n]) + 1);
        data.Edit();
        data.Fields(k.KreditBeloep).SetAsCurrency(endredeLinjer[n]->Kredit);
        data.Fields(k.DebetBeloep).SetAsCurrency(endredeLinjer[n]->Debet);
        data.Post();
    }
    data.First();
}

} // namespace sirko
