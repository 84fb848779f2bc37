// Named data pipelines: the handle through which a report layout reaches a dataset.
// A layout refers to its data only by pipeline name (plRapportHeader, plDato,
// SeksjonsNr1, ...), so names must be unique under their owner, as component names
// are: a second pipeline of the same name under one owner fails, and the report run
// that created it stops. The figures module is the usual owner; the pipelines of one
// run live as long as that run's section datasets.
#pragma once

#include "core/ClientDataSet.h"
#include "core/Exceptions.h"

#include <string>
#include <vector>

namespace sirko {

// Raised for component naming faults (duplicate or invalid names).
class EComponentError : public Exception {
public:
    using Exception::Exception;
};

class TDataPipeline;

// Holds the names of the pipelines created under it and finds them by name
// (without regard to case, as component names are compared).
class TKomponentEier {
public:
    TKomponentEier() = default;
    TKomponentEier(const TKomponentEier&) = delete;
    TKomponentEier& operator=(const TKomponentEier&) = delete;
    ~TKomponentEier();

    TDataPipeline* FinnPipeline(const std::string& navn) const;
    const std::vector<TDataPipeline*>& Pipelines() const { return pipelines_; }

private:
    friend class TDataPipeline;
    void Registrer(TDataPipeline* pipeline);
    void Fjern(TDataPipeline* pipeline);
    std::vector<TDataPipeline*> pipelines_;
};

// A named tabular source over a dataset the pipeline does not own.
class TDataPipeline {
public:
    // Raises EComponentError "A component named X already exists" when the owner
    // already holds a pipeline of that name.
    TDataPipeline(TKomponentEier* eier, const std::string& navn, TClientDataSet* data = nullptr);
    TDataPipeline(const TDataPipeline&) = delete;
    TDataPipeline& operator=(const TDataPipeline&) = delete;
    ~TDataPipeline();

    const std::string& Navn() const { return navn_; }
    // Renames under the same uniqueness rule; an empty name is allowed and never clashes.
    void SettNavn(const std::string& navn);
    TClientDataSet* Data() const { return data_; }
    void SettData(TClientDataSet* data) { data_ = data; }
    TKomponentEier* Eier() const { return eier_; }

private:
    friend class TKomponentEier;
    TKomponentEier* eier_;
    std::string navn_;
    TClientDataSet* data_;
};

} // namespace sirko
