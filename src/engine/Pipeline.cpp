// Name registry of pipelines. Owners hold a handful of pipelines (one per report
// section plus a few fixed ones), so a linear search is the right structure.
#include "Pipeline.h"

#include "core/Text.h"

#include <algorithm>

namespace sirko {

TKomponentEier::~TKomponentEier() {
    // Pipelines that outlive their owner must not reach back into it.
    for (TDataPipeline* p : pipelines_)
        p->eier_ = nullptr;
}

TDataPipeline* TKomponentEier::FinnPipeline(const std::string& navn) const {
    if (navn.empty()) return nullptr;
    for (TDataPipeline* p : pipelines_)
        if (SameText(p->Navn(), navn)) return p;
    return nullptr;
}

void TKomponentEier::Registrer(TDataPipeline* pipeline) {
    pipelines_.push_back(pipeline);
}

void TKomponentEier::Fjern(TDataPipeline* pipeline) {
    pipelines_.erase(std::remove(pipelines_.begin(), pipelines_.end(), pipeline), pipelines_.end());
}

namespace {
void SjekkNavn(const TKomponentEier* eier, const TDataPipeline* selv, const std::string& navn) {
    if (eier == nullptr || navn.empty()) return;
    const TDataPipeline* funnet = eier->FinnPipeline(navn);
    if (funnet != nullptr && funnet != selv)
        throw EComponentError("En komponent med navnet " + navn + " finnes allerede");
}
} // namespace

TDataPipeline::TDataPipeline(TKomponentEier* eier, const std::string& navn, TClientDataSet* data)
    : eier_(eier), data_(data) {
    SjekkNavn(eier, this, navn);
    navn_ = navn;
    if (eier_ != nullptr) eier_->Registrer(this);
}

TDataPipeline::~TDataPipeline() {
    if (eier_ != nullptr) eier_->Fjern(this);
}

void TDataPipeline::SettNavn(const std::string& navn) {
    SjekkNavn(eier_, this, navn);
    navn_ = navn;
}

} // namespace sirko
