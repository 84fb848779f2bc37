// Reading and writing client-dataset datapackets: the binary .CDS form and the XML
// form. Files come from delivered definitions and from earlier runs; a truncated,
// oversized or garbled file raises ECdsFormatError naming the source and the fault,
// never an allocation sized by an unchecked length.
#pragma once

#include "ClientDataSet.h"
#include "Exceptions.h"

#include <string>

namespace sirko {

class ECdsFormatError : public Exception {
public:
    using Exception::Exception;
};

// Replaces the dataset's structure and rows with the packet's current rows; the form
// (binary or XML) is detected from the content. sourceName names the file in errors.
void LoadDataPacket(TClientDataSet& dataSet, const std::string& data,
                    const std::string& sourceName);
// Writes all rows, merged (status 0, no change log).
std::string SaveDataPacket(const TClientDataSet& dataSet, TDataPacketFormat format);

} // namespace sirko
