// The typed parameter store on table PARAMETERE of the main store database: every
// setting of the program (and of the rest of the suite sharing the database) is a
// named, typed row read and written here with type checks. Names are matched in upper
// case; values are texts, FLOAT and TDATETIME in the machine's regional format so that
// the suite's other programs read them back. Values always reach SQL as bound
// parameters, so a quote inside a value is stored as given. The store owns its layer
// and the row of the last read (kept until the next read).
#pragma once

#include "ParameterKatalog.h"

#include "core/ClientDataSet.h"
#include "core/DateTime.h"
#include "core/Exceptions.h"
#include "db/Dialekt.h"

#include <memory>
#include <string>

namespace sirko {

class TDataAccessLayer;

class EParametere : public Exception {
public:
    using Exception::Exception;
};

class TZRBParams {
public:
    TZRBParams();
    ~TZRBParams();
    TZRBParams(const TZRBParams&) = delete;
    TZRBParams& operator=(const TZRBParams&) = delete;

    // The layer is assigned right after creation and freed with the store; the dialect
    // tells how the table's columns are added to an older store.
    void SetLayer(std::unique_ptr<TDataAccessLayer> layer, TDialekt dialekt = TDialekt::SQLite);
    TDataAccessLayer* Layer() const { return layer_.get(); }

    bool ParamExists(const std::string& name);
    std::string ReadRawValue(const std::string& name);
    bool CheckParamType(const std::string& name, int type);
    static std::string ParamTypeName(int type);

    std::string ReadString(const std::string& name);
    int ReadInteger(const std::string& name);
    double ReadFloat(const std::string& name);
    bool ReadBoolean(const std::string& name);

    void WriteString(const std::string& name, const std::string& value);
    void WriteInteger(const std::string& name, int value);
    void WriteFloat(const std::string& name, double value);
    void WriteDateTime(const std::string& name, TDateTime value);
    void WriteBoolean(const std::string& name, bool value);
    void WriteRawValue(const std::string& name, const std::string& value, int type);

    int NextParamNr();
    // A name that exists (in any case) is left alone without any check.
    void CreateParam(int type, const std::string& name, const std::string& value,
                     const std::string& description, int category, const std::string& label);
    // Adds every catalogue row that the table does not hold yet.
    void InstallDefaultParams();

    // True when the value of the last read, trimmed, was empty.
    bool Empty() const { return empty_; }
    // The row of the last ReadRawValue; null before the first read.
    TClientDataSet* CurrentRow() const { return current_.get(); }

    // The default text of a catalogue row at this moment (computed rows included).
    static std::string CatalogueDefault(const TParamKatalogRad& row);

private:
    TDataAccessLayer& Db() const;
    // The value a new parameter is stored with, after the checks of a new parameter.
    static std::string CheckedNewValue(int type, const std::string& name, const std::string& value,
                                       const std::string& description, const std::string& label);
    void InsertParam(int nr, int type, const std::string& upperName, const std::string& value,
                     const std::string& description, int category, const std::string& label);

    std::unique_ptr<TClientDataSet> current_;
    std::unique_ptr<TDataAccessLayer> layer_;
    TDialekt dialekt_ = TDialekt::SQLite;
    bool empty_ = false;
};

// The program-wide store, set by the entry while it exists.
extern TZRBParams* ZRBParams;

} // namespace sirko
