// The generic field store: numbered values attached to one settlement (ZNR) in the
// companion table of each settlement kind (kasseoppgjoergenfelt, ...). One class
// family hides the table names and whether the tables have the qualifier columns
// FELTDATA1/FELTDATA2 (newer layout) or not (older layout). Values are floating point
// (VERDI1); every read is a SUM, so a missing field reads 0 and an added one the total.
//
// A replace first takes the new key, inserts the new row and only then deletes the
// earlier rows of the same identity, so a failed insert never loses the old value.
#pragma once

#include "core/ClientDataSet.h"
#include "core/DateTime.h"
#include "db/BaseDataAccessLayer.h"
#include "db/DBFunksjoner.h"
#include "engine/Miljoe.h"

#include <memory>
#include <string>

namespace sirko {

// The posting settlement's generic fields: its sales points (with their GLN), its
// registers, and the day's receipt and settlement payment totals. The figures engine
// reads the registers of a settlement back.
inline constexpr int kGenFeltUtsalgssted = 3100;
inline constexpr int kGenFeltKasse = 3101;
inline constexpr int kGenFeltBongBetalingsmidler = 3103;
inline constexpr int kGenFeltOppgjoerBetalingsmidler = 3104;
// On an approved posting settlement: the latest state of its day's cashier figures that
// the staff were told of, as a mark (FELTDATA1), with the ENDRET seen then (VERDI1).
inline constexpr int kGenFeltMeldtEndring = 3105;
// On a settlement that replaced an approved one (DATO): the ZNR it replaced.
inline constexpr int kGenFeltErstatter = 3106;
// On such a settlement, when the store reverses re-posted days (DAZIRAZUZREVERSER or
// REVERSER): the replaced ZNR, to be reversed in the ledger if it ever reached it.
inline constexpr int kGenFeltReverser = 3107;
// On a posting settlement, per payment means (FELTDATA1 its number): the cashier
// settlements' expected (3108) and counted (3109) amounts when the day was settled.
inline constexpr int kGenFeltKontertForventet = 3108;
inline constexpr int kGenFeltKontertTalt = 3109;

class TBaseGenFelt {
public:
    // With a layer class the store makes and owns its layer on the database; without
    // one it has none until SettLag.
    TBaseGenFelt(const TDataAccessLayerClass* lagKlasse, const std::string& databaseNavn);
    virtual ~TBaseGenFelt();
    TBaseGenFelt(const TBaseGenFelt&) = delete;
    TBaseGenFelt& operator=(const TBaseGenFelt&) = delete;

    // Lends the store a layer it does not own.
    void SettLag(TDataAccessLayer* lag);
    TDataAccessLayer* Lag() const { return lag_; }
    bool EierLag() const { return static_cast<bool>(eidLag_); }
    const std::string& Tabellprefiks() const { return tabellprefiks_; }

    virtual void UtfoerInsert(const std::string& sql, const TParams& params);
    virtual void UtfoerSletting(const std::string& sql, const TParams& params);
    // The first column of the first row as a number; 0 without a row or for NULL.
    virtual double HentTall(const std::string& sql);
    virtual double HentTallMedParametre(const std::string& sql, const TParams& params);
    virtual int KjoerProsedyre(const std::string& navn);
    virtual int NesteGenFeltId() { return 0; }

    static std::unique_ptr<TBaseGenFelt> LagGenFelt(const TDataAccessLayerClass* lagKlasse,
                                                    const std::string& databaseNavn);

protected:
    TDataAccessLayer& Db() const;
    std::string tabellprefiks_;

private:
    std::unique_ptr<TDataAccessLayer> eidLag_;
    TDataAccessLayer* lag_ = nullptr;
};

class TBaseSirkoGenFelt : public TBaseGenFelt {
public:
    using TBaseGenFelt::TBaseGenFelt;
};

class TBaseOppgjoerGenFelt : public TBaseSirkoGenFelt {
public:
    using TBaseSirkoGenFelt::TBaseSirkoGenFelt;

    int NesteGenFeltId() override;

    // Forwarded to the layout object; a store made without one raises an error.
    virtual double HentVerdi(int feltNr, int znr, const std::string& feltData1,
                             const std::string& feltData2);
    virtual double HentSumPeriode(int feltNr, TDateTime fraDato, TDateTime tilDato);
    virtual double HentSumPeriodeAnsatt(int feltNr, int ansattNr, TDateTime fraDato,
                                        TDateTime tilDato);
    virtual std::unique_ptr<TClientDataSet> HentFelterPeriode(TDateTime fraDato, TDateTime tilDato);
    // None on the older layout (a store asks its layout object).
    virtual std::unique_ptr<TClientDataSet> HentFeltdata2(int feltNr, int znr);
    virtual void LagreVerdi(int feltNr, int znr, double verdi);
    virtual void LagreVerdiMedData(int feltNr, int znr, const std::string& feltData1,
                                   const std::string& feltData2, double verdi);
    virtual void SlettZnr(int znr);
    virtual void SlettDato(TDateTime oppgjoerForDato);
    double SumFelt(int feltNr, int znr);

    void SettUtforming(std::unique_ptr<TBaseOppgjoerGenFelt> utforming);
    TBaseOppgjoerGenFelt* Utforming() const { return utforming_.get(); }
    void SettTabellprefiks(const std::string& prefiks) { tabellprefiks_ = prefiks; }

protected:
    std::string Tabell() const { return tabellprefiks_ + "genfelt"; }
    std::string NoekkelFelt() const { return tabellprefiks_ + "genfeltid"; }
    TBaseOppgjoerGenFelt& KrevUtforming() const;

private:
    std::unique_ptr<TBaseOppgjoerGenFelt> utforming_;
};

// Layout object for tables with FELTDATA1/FELTDATA2.
class TBaseOppgjoerGenFeltNew : public TBaseOppgjoerGenFelt {
public:
    using TBaseOppgjoerGenFelt::TBaseOppgjoerGenFelt;
    double HentVerdi(int feltNr, int znr, const std::string& feltData1,
                     const std::string& feltData2) override;
    void LagreVerdiMedData(int feltNr, int znr, const std::string& feltData1,
                           const std::string& feltData2, double verdi) override;
};

// Layout object for tables without them: the qualifiers are ignored.
class TBaseOppgjoerGenFeltOld : public TBaseOppgjoerGenFeltNew {
public:
    using TBaseOppgjoerGenFeltNew::TBaseOppgjoerGenFeltNew;
    double HentVerdi(int feltNr, int znr, const std::string& feltData1,
                     const std::string& feltData2) override;
    std::unique_ptr<TClientDataSet> HentFeltdata2(int feltNr, int znr) override;
    void LagreVerdiMedData(int feltNr, int znr, const std::string& feltData1,
                           const std::string& feltData2, double verdi) override;
};

class TKasseOppgjoerGenFelt : public TBaseOppgjoerGenFelt {
public:
    TKasseOppgjoerGenFelt(const TDataAccessLayerClass* lagKlasse, const std::string& databaseNavn);
    // Adds a row without replacing earlier ones of the same identity.
    void LeggTilVerdi(int feltNr, int znr, const std::string& feltData1,
                      const std::string& feltData2, double verdi);
    void SlettDatoKasse(TDateTime oppgjoerForDato, int kasseNr);
};

class TKassererOppgjoerGenFelt : public TBaseOppgjoerGenFelt {
public:
    TKassererOppgjoerGenFelt(const TDataAccessLayerClass* lagKlasse,
                             const std::string& databaseNavn);
    void SlettDatoKasserer(TDateTime oppgjoerForDato, int kassererNr);
};

class TDagsOppgjoerGenFelt : public TBaseOppgjoerGenFelt {
public:
    TDagsOppgjoerGenFelt(const TDataAccessLayerClass* lagKlasse, const std::string& databaseNavn);
};

class TDazirazuzsOppgjoerGenFelt : public TBaseOppgjoerGenFelt {
public:
    TDazirazuzsOppgjoerGenFelt(const TDataAccessLayerClass* lagKlasse,
                               const std::string& databaseNavn);
};

// How the factory learns the layout: SQL Server always has the qualifiers; the
// embedded store is asked through its schema functions; otherwise the InterBase
// system tables are read.
// A store of class T with its layout object.
template <class T>
std::unique_ptr<T> LagOppgjoerGenFelt(const TDataAccessLayerClass& lagKlasse,
                                      const std::string& databaseNavn, TDialekt dialekt,
                                      const TDBFunksjonerClass& funksjoner = {});

// Whether DAGSOPPGJOERGENFELT has FELTDATA1 (it stands for all four tables).
bool HarFeltData(const TDataAccessLayerClass& lagKlasse, const std::string& databaseNavn,
                 TDialekt dialekt, const TDBFunksjonerClass& funksjoner);

template <class T>
std::unique_ptr<T> LagOppgjoerGenFelt(const TDataAccessLayerClass& lagKlasse,
                                      const std::string& databaseNavn, TDialekt dialekt,
                                      const TDBFunksjonerClass& funksjoner) {
    auto store = std::make_unique<T>(&lagKlasse, databaseNavn);
    std::unique_ptr<TBaseOppgjoerGenFelt> utforming;
    if (HarFeltData(lagKlasse, databaseNavn, dialekt, funksjoner))
        utforming = std::make_unique<TBaseOppgjoerGenFeltNew>(&lagKlasse, databaseNavn);
    else
        utforming = std::make_unique<TBaseOppgjoerGenFeltOld>(&lagKlasse, databaseNavn);
    utforming->SettTabellprefiks(store->Tabellprefiks());
    store->SettUtforming(std::move(utforming));
    return store;
}

inline std::unique_ptr<TDazirazuzsOppgjoerGenFelt>
LagDazirazuzsOppgjoerGenFelt(const TDataAccessLayerClass& lagKlasse,
                             const std::string& databaseNavn, TDialekt dialekt,
                             const TDBFunksjonerClass& funksjoner = {}) {
    return LagOppgjoerGenFelt<TDazirazuzsOppgjoerGenFelt>(lagKlasse, databaseNavn, dialekt,
                                                          funksjoner);
}

} // namespace sirko
