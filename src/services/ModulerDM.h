// The module holder: one data access layer on the main store database "Sirko" for the
// program's own short statements, assigned at start-up and freed with the module.
#pragma once

#include <memory>

namespace sirko {

class TDataAccessLayer;

class TdmModuler {
public:
    TdmModuler();
    ~TdmModuler();
    TdmModuler(const TdmModuler&) = delete;
    TdmModuler& operator=(const TdmModuler&) = delete;

    void SetLayer(std::unique_ptr<TDataAccessLayer> layer);
    TDataAccessLayer* Layer() const { return layer_.get(); }

private:
    std::unique_ptr<TDataAccessLayer> layer_;
};

// The program-wide module holder, set by the entry while it exists.
extern TdmModuler* dmModuler;

} // namespace sirko
