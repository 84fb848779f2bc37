// Fuzz target for the datapacket reader (both forms, detected from the content).
// Whatever the bytes, loading either succeeds or raises ECdsFormatError; any other
// exception, a sanitizer report or a huge allocation is a finding. What loads must
// also save in every form and load again with the same shape, so that a file the
// program accepted never turns into one it cannot read back.
#include "core/CdsFormat.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace sirko;

namespace {

void CheckReloads(const TClientDataSet& ds, TDataPacketFormat format) {
    std::string saved;
    try {
        saved = SaveDataPacket(ds, format);
    } catch (const ECdsFormatError&) {
        return; // a value the form cannot hold (over-long text, ...) is refused, not written
    }
    TClientDataSet back;
    LoadDataPacket(back, saved, "resaved"); // must not throw
    if (back.FieldCount() != ds.FieldCount() || back.PhysicalRowCount() != ds.PhysicalRowCount())
        std::abort();
    for (int i = 0; i < ds.FieldCount(); ++i)
        if (back.Fields(i).DataType() != ds.Fields(i).DataType() ||
            back.Fields(i).FieldName() != ds.Fields(i).FieldName())
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    TClientDataSet ds;
    try {
        LoadDataPacket(ds, input, "fuzz");
    } catch (const ECdsFormatError&) {
        return 0;
    }
    CheckReloads(ds, TDataPacketFormat::dfBinary);
    CheckReloads(ds, TDataPacketFormat::dfXML);
    CheckReloads(ds, TDataPacketFormat::dfXMLUTF8);
    return 0;
}
