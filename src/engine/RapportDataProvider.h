// Report data providers: the result table of one report section with its plumbing,
// an in-memory dataset with the section's fields and a report pipeline named after
// the section, so that a stored layout finds the section's data by name. One class
// per kind of section, differing only in the fields they define; the figures module
// fills the rows.
#pragma once

#include "RapportDefinisjon.h"

#include "core/ClientDataSet.h"
#include "engine/Pipeline.h"

#include <memory>
#include <string>

namespace sirko {

class TRapportDataProvider {
public:
    // Builds the table (fixed fields, then section fields), opens it and names the
    // pipeline after the section under the owner (EComponentError on a duplicate name).
    static std::unique_ptr<TRapportDataProvider> Lag(TRapportSeksjon& seksjon,
                                                     TKomponentEier* eier);
    virtual ~TRapportDataProvider();
    TRapportDataProvider(const TRapportDataProvider&) = delete;
    TRapportDataProvider& operator=(const TRapportDataProvider&) = delete;

    TClientDataSet& Data() { return *data_; }
    TDataPipeline& Pipeline() { return *pipeline_; }
    TRapportSeksjon& Seksjon() const { return seksjon_; }

protected:
    explicit TRapportDataProvider(TRapportSeksjon& seksjon);
    virtual void LagFasteFelter();
    virtual void LagSeksjonsFelter(const TRapportSeksjon& seksjon);
    TClientDataSet& Tabell() { return *data_; }

private:
    void Bygg(TKomponentEier* eier);

    TRapportSeksjon& seksjon_;
    std::unique_ptr<TClientDataSet> data_;
    std::unique_ptr<TDataPipeline> pipeline_;
};

class TRapportCustomDataProvider : public TRapportDataProvider {
protected:
    using TRapportDataProvider::TRapportDataProvider;
    void LagFasteFelter() override;
    void LagSeksjonsFelter(const TRapportSeksjon&) override {}
};

class TRapportMvaDataProvider : public TRapportCustomDataProvider {
public:
    using TRapportCustomDataProvider::TRapportCustomDataProvider;

protected:
    void LagSeksjonsFelter(const TRapportSeksjon&) override;
};

class TRapportBankkortDataProvider : public TRapportCustomDataProvider {
public:
    using TRapportCustomDataProvider::TRapportCustomDataProvider;

protected:
    void LagSeksjonsFelter(const TRapportSeksjon&) override;
};

class TRapportPoseDataProvider : public TRapportCustomDataProvider {
public:
    using TRapportCustomDataProvider::TRapportCustomDataProvider;

protected:
    void LagSeksjonsFelter(const TRapportSeksjon&) override;
};

class TRapportSQLDataProvider : public TRapportCustomDataProvider {
public:
    using TRapportCustomDataProvider::TRapportCustomDataProvider;

protected:
    void LagFasteFelter() override;
    void LagSeksjonsFelter(const TRapportSeksjon& seksjon) override;
};

// Which provider a section gets: SQL sections the SQL provider; otherwise the first
// of the fetch codes 102, 101, 100 that is a whole element of the fetch list.
enum class TProviderType { Standard, Mva, Bankkort, Pose, SQL };
TProviderType VelgProviderType(const TRapportSeksjon& seksjon);

} // namespace sirko
