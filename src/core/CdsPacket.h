// Pieces shared by the binary (.CDS) and XML datapacket readers and writers: the
// error helper that names the source, the day/millisecond arithmetic both forms use
// for date-times, and the row builder that turns stored record versions into the
// dataset's current rows. Packets written by a dataset that was never merged keep
// originals, deletions and "unchanged" fields side by side with a change log; the
// builder resolves them so that the dataset only ever sees the current view.
#pragma once

#include "CdsFormat.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sirko::cds {

// Record status bits of a stored record version.
inline constexpr uint8_t kStatusOriginal = 0x01, kStatusDeleted = 0x02, kStatusModified = 0x08,
                         kStatusUnused = 0x20;
inline constexpr uint8_t kStatusNotCurrent = kStatusOriginal | kStatusDeleted | kStatusUnused;

inline constexpr int64_t kMsPerDay = 86'400'000;
// Day number of 1899-12-30 when 0001-01-01 is day 1.
inline constexpr int64_t kDayOfDateTimeZero = 693'594;
// Day numbers of 0001-01-01 and 9999-12-31: the range a date-time can hold.
inline constexpr int64_t kFirstDay = 1, kLastDay = 3'652'059;

[[noreturn]] void Fail(const std::string& sourceName, const std::string& what);
// "Kan ikke lagre datasettet <navn>: <what>"
[[noreturn]] void FailSave(const TClientDataSet& dataSet, const std::string& what);

// A date-time as the packets count it: day number (0001-01-01 = 1) and milliseconds
// of the day. nullopt when the value is not a finite date-time between 0001 and 9999.
struct TDayAndMs {
    int64_t Day = 0;
    int64_t Ms = 0;
    int64_t Total() const { return Day * kMsPerDay + Ms; }
};
std::optional<TDayAndMs> SplitDateTime(TDateTime value);
// The reverse; nullopt when the day is outside 0001-01-01..9999-12-31.
std::optional<TDateTime> JoinDateTime(int64_t day, int64_t ms);
std::optional<TDateTime> DateTimeFromTotalMs(double totalMs);

// Range of the integer field types, for values read from text or wider packet types.
bool FitsIntegerField(TFieldType type, int64_t value);

// Currency is held as the plain double amount in packets. Amounts are kept below
// 9e14 in magnitude, where the double still converts back to a count of 1/10000;
// values outside are refused on both read and write, so a saved file always reads.
bool CurrencyStorable(Currency value);
std::optional<Currency> CurrencyFromDouble(double amount);
double CurrencyToDouble(Currency value);

// Text of a decimal amount as the packets and cdstool write it: exact, no trailing zeros.
std::string CurrencyToPlainText(Currency value);

// Builds the dataset's current rows from the stored record versions of a packet.
// Without a change log every record that is not an original, deleted or unused goes
// straight into the dataset; with one, all versions are kept until Finish resolves
// "unchanged" fields through their previous versions and orders each current record
// where its first version stood.
class TCurrentRowBuilder {
public:
    TCurrentRowBuilder(TClientDataSet& dataSet, std::vector<uint32_t> changeLog,
                       const std::string& sourceName);
    // The cells of the next stored record, all NULL; the caller fills the values.
    TCell* StartRecord(uint8_t status);
    // The field is "same as in the previous version" in the record last started.
    void MarkUnchanged(int fieldIndex);
    // Places the kept versions into the dataset and ends the bulk load.
    void Finish();

private:
    struct TStoredRecord {
        uint8_t Status = 0;
        std::unique_ptr<TCell[]> Cells;
        std::vector<bool> Unchanged;
    };
    TClientDataSet& dataSet_;
    std::vector<uint32_t> changeLog_;
    const std::string& sourceName_;
    int fieldCount_;
    bool keepVersions_;
    std::vector<TStoredRecord> records_;
    std::unique_ptr<TCell[]> discarded_;
};

// The two forms behind LoadDataPacket: the metadata is read first, so a packet whose
// metadata is bad leaves the dataset as it was.
class TPacketReader {
public:
    virtual ~TPacketReader() = default;
    virtual const std::vector<TFieldDef>& Fields() const = 0;
    virtual std::vector<uint32_t> ChangeLog() const = 0;
    virtual void ReadRecords(TCurrentRowBuilder& builder) = 0;
};

std::unique_ptr<TPacketReader> OpenBinaryPacket(std::string_view data,
                                                const std::string& sourceName);
std::unique_ptr<TPacketReader> OpenXmlPacket(std::string_view data, const std::string& sourceName);

std::string WriteBinaryPacket(const TClientDataSet& dataSet);
std::string WriteXmlPacket(const TClientDataSet& dataSet, bool utf8);

// The width a text field is written with: its Size, widened to the longest value in
// characters so that a reader never meets a value longer than the field.
int TextFieldWidth(const TClientDataSet& dataSet, int fieldIndex);

// Text for a message: control characters shown as "?".
std::string Printable(std::string_view text);

// "field NAVN, row 12: " for messages about one value (row 1-based).
std::string ValueContext(const TFieldDef& field, size_t row);

// Text cells as text: ASCII passes unchanged, the rest through Windows-1252.
void SetAnsiText(TCell& cell, std::string_view ansi);
std::string_view ToAnsi(std::string_view utf8, std::string& buffer);

} // namespace sirko::cds
