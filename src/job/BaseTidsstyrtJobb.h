// The base of the jobs the scheduler drives: the two layers a job works on (the main
// and the sales database), made on first use and freed with the job, and the notice
// lines the job collects for the staff.
#pragma once

#include "db/BaseDataAccessLayer.h"

#include <memory>
#include <string>
#include <vector>

namespace sirko {

class TBaseTidsstyrtJobb {
public:
    TBaseTidsstyrtJobb(TDataAccessLayerClass lagKlasse, std::string hovedDatabase,
                       std::string salgsDatabase)
        : lagKlasse_(std::move(lagKlasse)), hovedDatabase_(std::move(hovedDatabase)),
          salgsDatabase_(std::move(salgsDatabase)) {}
    virtual ~TBaseTidsstyrtJobb() = default;
    TBaseTidsstyrtJobb(const TBaseTidsstyrtJobb&) = delete;
    TBaseTidsstyrtJobb& operator=(const TBaseTidsstyrtJobb&) = delete;

    virtual void UtfoerJobb(const std::string& /*innstillinger*/) {}

    TDataAccessLayer& Hovedlag() {
        if (!hovedlag_) hovedlag_ = lagKlasse_(hovedDatabase_);
        return *hovedlag_;
    }
    TDataAccessLayer& Salgslag() {
        if (!salgslag_) salgslag_ = lagKlasse_(salgsDatabase_);
        return *salgslag_;
    }

    std::vector<std::string> Meldinger;

private:
    TDataAccessLayerClass lagKlasse_;
    std::string hovedDatabase_, salgsDatabase_;
    std::unique_ptr<TDataAccessLayer> hovedlag_, salgslag_;
};

} // namespace sirko
