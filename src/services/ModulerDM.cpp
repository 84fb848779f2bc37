// TdmModuler: owns its layer; the shared connection behind it stays open.
#include "ModulerDM.h"

#include "db/BaseDataAccessLayer.h"

namespace sirko {

TdmModuler* dmModuler = nullptr;

TdmModuler::TdmModuler() = default;
TdmModuler::~TdmModuler() = default;

void TdmModuler::SetLayer(std::unique_ptr<TDataAccessLayer> layer) {
    layer_ = std::move(layer);
}

} // namespace sirko
