// Loading and saving datapackets: detects the form (binary .CDS or XML) from the
// content, replaces the dataset's structure and rows through its bulk-load access,
// and keeps the parts both forms share (date-time arithmetic, change-log resolution).
// Loading is all or nothing for the caller: bad metadata leaves the dataset as it
// was, bad records leave it closed, and every fault is an ECdsFormatError that names
// the source. The dataset's file operations sit here so that ClientDataSet.cpp does
// not depend on the packet forms.
#include "CdsFormat.h"

#include "CdsPacket.h"
#include "Text.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

namespace sirko {

namespace cds {

// Every load fault goes through here, so each message starts with the source name and a colon. The
// header marks it noreturn, and callers such as LoadDataPacket rely on that to go on without a
// return after it.
void Fail(const std::string& sourceName, const std::string& what) {
    throw ECdsFormatError(sourceName + ": " + what);
}

// The save-side counterpart names the dataset rather than a file, because SaveDataPacket receives
// no file name.
void FailSave(const TClientDataSet& dataSet, const std::string& what) {
    throw ECdsFormatError("Kan ikke lagre datasettet " + dataSet.Name + ": " + what);
}

// The whole part, with its sign, moves the day from kDayOfDateTimeZero, and the fraction's
// magnitude is the time. Example: -1.25 gives whole -1, Day 693593 and Ms = round(0.25 ×
// 86,400,000) = 21,600,000, that is 06:00 on the day before day zero.
std::optional<TDayAndMs> SplitDateTime(TDateTime value) {
    // TDateTime keeps the time of day as a positive fraction even before 1899-12-30.
    if (!std::isfinite(value) || value < -693'594.0 || value >= 2'958'466.0) return std::nullopt;
    // The range check above keeps NaN and infinities out and bounds whole, so the conversion to
    // int64_t is defined. The bounds are the distances of day 0 and of kLastDay + 1 from
    // kDayOfDateTimeZero.
    double whole = std::trunc(value);
    TDayAndMs result;
    result.Day = kDayOfDateTimeZero + static_cast<int64_t>(whole);
    result.Ms = std::llround(std::fabs(value - whole) * kMsPerDay);
    // Rounding to whole milliseconds can reach a full day. For example, a fraction of 0.9999999999
    // gives 86,399,999.99, which rounds to 86,400,000 and carries into the next day number with Ms
    // 0.
    if (result.Ms >= kMsPerDay) {
        result.Ms -= kMsPerDay;
        ++result.Day;
    }
    // This catches a carry past kLastDay, and a value that truncates to day 0, such as exactly
    // -693594.0.
    if (result.Day < kFirstDay || result.Day > kLastDay) return std::nullopt;
    return result;
}

// This is the inverse of SplitDateTime. Before day zero the time is subtracted, because a
// TDateTime there keeps the time as a positive fraction of a negative day count. Example: day
// 693593 with 21,600,000 ms gives days -1 and fraction 0.25, so -1.25.
std::optional<TDateTime> JoinDateTime(int64_t day, int64_t ms) {
    if (day < kFirstDay || day > kLastDay || ms < 0 || ms >= kMsPerDay) return std::nullopt;
    double days = static_cast<double>(day - kDayOfDateTimeZero);
    double fraction = static_cast<double>(ms) / kMsPerDay;
    return days >= 0 ? days + fraction : days - fraction;
}

// Day number d starts at d × kMsPerDay, so a total below one day falls on day 0 and JoinDateTime
// refuses it. Example: 693594 × 86,400,000 + 43,200,000 splits into day 693594 and 43,200,000 ms,
// giving 0.5.
std::optional<TDateTime> DateTimeFromTotalMs(double totalMs) {
    // This is one past the last millisecond of kLastDay, about 3.16e14, which a double holds
    // exactly. Checking against it before llround keeps that conversion in range.
    constexpr double kLimit = static_cast<double>((kLastDay + 1) * kMsPerDay);
    if (!std::isfinite(totalMs) || totalMs < 0 || totalMs >= kLimit) return std::nullopt;
    auto total = static_cast<int64_t>(std::llround(totalMs));
    return JoinDateTime(total / kMsPerDay, total % kMsPerDay);
}

// Only the 16-bit and 32-bit types are narrower than the value; ftLargeint and every other type
// accept any int64_t.
bool FitsIntegerField(TFieldType type, int64_t value) {
    switch (type) {
    case TFieldType::ftSmallint:
        return value >= INT16_MIN && value <= INT16_MAX;
    case TFieldType::ftInteger:
        return value >= INT32_MIN && value <= INT32_MAX;
    default:
        return true;
    }
}

namespace {
// kCurrencyLimitRaw is the same limit as kCurrencyLimit counted in units of 1/10000 (9e14 ×
// 10000).
constexpr double kCurrencyLimit = 9e14;
constexpr int64_t kCurrencyLimitRaw = 9'000'000'000'000'000'000;
} // namespace

// Both limits are exclusive, so a raw count of exactly ±kCurrencyLimitRaw is refused.
bool CurrencyStorable(Currency value) {
    return value.Raw() > -kCurrencyLimitRaw && value.Raw() < kCurrencyLimitRaw;
}

// A magnitude of exactly 9e14 passes this check; the XML reader also applies CurrencyStorable to
// the result.
std::optional<Currency> CurrencyFromDouble(double amount) {
    if (!std::isfinite(amount) || std::fabs(amount) > kCurrencyLimit) return std::nullopt;
    return Currency::FromDouble(amount);
}

double CurrencyToDouble(Currency value) {
    return static_cast<double>(value.Raw()) / Currency::kScale;
}

// ToString is asked for four decimals; trailing zeros and then a bare point are dropped, so
// 12.5000 becomes 12.5 and 7.0000 becomes 7.
std::string CurrencyToPlainText(Currency value) {
    std::string text = value.ToString(4);
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

// Only bytes below 0x20 are replaced. Bytes from 0x80 pass through, so UTF-8 names stay readable
// in messages.
std::string Printable(std::string_view text) {
    std::string out;
    for (char c : text)
        out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return out;
}

// The row is printed as given; AppendValue passes its 0-based row plus one.
std::string ValueContext(const TFieldDef& field, size_t row) {
    return "felt " + field.Name + ", rad " + std::to_string(row) + ": ";
}

namespace {
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}
} // namespace

// Cells hold UTF-8. Pure ASCII packet text is already valid UTF-8 and is stored as it is, while
// any byte from 0x80 sends the whole value through the Windows-1252 conversion.
void SetAnsiText(TCell& cell, std::string_view ansi) {
    if (IsAscii(ansi))
        cell.SetText(ansi);
    else
        cell.SetText(Cp1252ToUtf8(ansi));
}

// The returned view points either into utf8 or into buffer, so buffer must stay alive and
// unchanged while the view is used.
std::string_view ToAnsi(std::string_view utf8, std::string& buffer) {
    if (IsAscii(utf8)) return utf8;
    buffer = Utf8ToCp1252(utf8);
    return buffer;
}

// The width starts at Size, never below 1, and only grows. Example: with Size 10, a 12-byte value
// holding 10 characters exceeds 10 bytes, Utf8Length gives 10, and the width stays 10.
int TextFieldWidth(const TClientDataSet& dataSet, int fieldIndex) {
    const TFieldDef& def = dataSet.Fields(fieldIndex).Def();
    size_t width = static_cast<size_t>(std::max(def.Size, 1));
    for (size_t row = 0; row < dataSet.PhysicalRowCount(); ++row) {
        const TCell& cell = dataSet.PhysicalRow(row)[fieldIndex];
        if (cell.IsNull()) continue;
        std::string_view text = cell.GetText();
        // A character takes at least one byte, so only long texts need counting.
        if (text.size() > width) width = std::max(width, Utf8Length(text));
    }
    return static_cast<int>(std::min<size_t>(width, std::numeric_limits<int>::max()));
}

// Versions are kept only when the packet has a change log. sourceName_ is stored as a reference,
// so the builder must not outlive the caller's source-name string.
TCurrentRowBuilder::TCurrentRowBuilder(TClientDataSet& dataSet, std::vector<uint32_t> changeLog,
                                       const std::string& sourceName)
    : dataSet_(dataSet), changeLog_(std::move(changeLog)), sourceName_(sourceName),
      fieldCount_(dataSet.FieldCount()), keepVersions_(!changeLog_.empty()),
      discarded_(std::make_unique<TCell[]>(static_cast<size_t>(dataSet.FieldCount()))) {
    // Entries come in threes, so 7 numbers, for example, are refused before any record is read.
    // Finish uses only the first two numbers of each triple.
    if (changeLog_.size() % 3 != 0)
        Fail(sourceName_, "endringsloggen har " + std::to_string(changeLog_.size()) +
                              " tall, ikke et helt antall tripler (post, forrige, art)");
}

// There are three paths. With a change log, each record gets its own kept cells in file order, so
// record n is records_[n - 1]. Without one, a record that is not current writes into the scratch
// row and is dropped. Any other record becomes a dataset row at once.
TCell* TCurrentRowBuilder::StartRecord(uint8_t status) {
    if (keepVersions_) {
        TStoredRecord& record = records_.emplace_back();
        record.Status = status;
        record.Cells = std::make_unique<TCell[]>(static_cast<size_t>(fieldCount_));
        return record.Cells.get();
    }
    if (status & kStatusNotCurrent) {
        // All dropped records share the scratch row, so it is cleared each time to hand the caller
        // NULL cells.
        for (int i = 0; i < fieldCount_; ++i)
            discarded_[i].SetNull();
        return discarded_.get();
    }
    return dataSet_.AppendPhysicalRow();
}

// This acts on records_.back(), so it must follow the StartRecord of the same record.
void TCurrentRowBuilder::MarkUnchanged(int fieldIndex) {
    // Without a change log there is no earlier version: the field was never assigned.
    if (!keepVersions_) return;
    std::vector<bool>& unchanged = records_.back().Unchanged;
    // The vector is allocated on first use; an empty vector means no field of that record is
    // unchanged.
    if (unchanged.empty()) unchanged.resize(static_cast<size_t>(fieldCount_));
    unchanged[static_cast<size_t>(fieldIndex)] = true;
}

// previous[record] holds the prior version named by the log, with 0 meaning none.
void TCurrentRowBuilder::Finish() {
    if (keepVersions_) {
        const size_t count = records_.size();
        std::vector<size_t> previous(count + 1, 0); // 1-based like the change log
        // Each triple's record must name a stored record, and its prior must be 0 or another
        // stored record. If a record appears twice, the later entry wins.
        for (size_t i = 0; i < changeLog_.size(); i += 3) {
            uint32_t record = changeLog_[i], prior = changeLog_[i + 1];
            if (record < 1 || record > count || prior > count || prior == record)
                Fail(sourceName_, "oppføringen (" + std::to_string(record) + ", " +
                                      std::to_string(prior) +
                                      ") i endringsloggen passer ikke til de " +
                                      std::to_string(count) + " lagrede postene");
            previous[record] = prior;
        }
        // A chain longer than the record count can only be a loop.
        auto firstVersion = [&](size_t record) {
            size_t steps = 0;
            while (previous[record] != 0) {
                record = previous[record];
                if (++steps > count) Fail(sourceName_, "endringsloggen lenker postene i en sløyfe");
            }
            return record;
        };
        std::vector<std::pair<size_t, size_t>> current; // (first version, record), 1-based
        // Only current records become rows. Each is keyed by the first version of its chain, and
        // finding that key also proves the chain ends.
        for (size_t r = 1; r <= count; ++r)
            if (!(records_[r - 1].Status & kStatusNotCurrent))
                current.emplace_back(firstVersion(r), r);
        // Sorting by first version puts a modified record where its original stood. Example:
        // records 1 (original), 2 (modified, prior 1) and 3 (inserted) give keys (1, 2) and (3,
        // 3), so the rows are 2 then 3. stable_sort keeps file order for equal keys.
        std::stable_sort(current.begin(), current.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& [first, r] : current) {
            TStoredRecord& record = records_[r - 1];
            TCell* target = dataSet_.AppendPhysicalRow();
            for (int f = 0; f < fieldCount_; ++f) {
                const TCell* source = &record.Cells[f];
                // If no older version in the chain stored the field, source stays null and the
                // appended cell is left as the dataset created it.
                if (!record.Unchanged.empty() && record.Unchanged[f]) {
                    source = nullptr;
                    // Walk back to the version that stored the field (bounded: no loops).
                    for (size_t p = previous[r]; p != 0; p = previous[p]) {
                        const TStoredRecord& older = records_[p - 1];
                        if (older.Unchanged.empty() || !older.Unchanged[f]) {
                            source = &older.Cells[f];
                            break;
                        }
                    }
                }
                if (source) target[f] = *source;
            }
        }
        records_.clear();
    }
    // This is reached on both paths; without a change log, StartRecord has already appended the
    // rows.
    dataSet_.EndBulkLoad();
}

namespace {

// The first four bytes must equal the signature exactly; shorter data is not binary.
bool IsBinaryPacket(std::string_view data) {
    static constexpr unsigned char kSignature[4] = {0x96, 0x19, 0xE0, 0xBD};
    return data.size() >= 4 && std::memcmp(data.data(), kSignature, 4) == 0;
}

// A UTF-8 byte order mark is skipped and a UTF-16 one is accepted at once. Otherwise the first
// character after spaces, tabs and line breaks must be '<', so all-whitespace data is refused.
bool LooksLikeXml(std::string_view data) {
    if (data.substr(0, 3) == "\xEF\xBB\xBF")
        data.remove_prefix(3);
    else if (data.substr(0, 2) == "\xFF\xFE" || data.substr(0, 2) == "\xFE\xFF")
        return true; // UTF-16 with a byte order mark: the XML parser decides
    size_t first = data.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && data[first] == '<';
}

// This writes up to the first four bytes in upper-case hex, separated by spaces; for example, the
// bytes of "ab" give 61 62.
std::string DescribeStart(std::string_view data) {
    static const char* kHex = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < std::min<size_t>(data.size(), 4); ++i) {
        if (i) text += ' ';
        text += kHex[static_cast<unsigned char>(data[i]) >> 4];
        text += kHex[static_cast<unsigned char>(data[i]) & 15];
    }
    return text;
}

} // namespace
} // namespace cds

// The dataset stays untouched until the metadata has passed. The form is detected, the reader
// parses the metadata and the field names are checked; only then is the dataset closed and
// rebuilt.
void LoadDataPacket(TClientDataSet& dataSet, const std::string& data,
                    const std::string& sourceName) {
    std::unique_ptr<cds::TPacketReader> reader;
    // Fail never returns, so reader is set whenever the field loop below runs.
    if (data.empty())
        cds::Fail(sourceName, "filen er tom, ikke en datapakke");
    else if (cds::IsBinaryPacket(data))
        reader = cds::OpenBinaryPacket(data, sourceName);
    else if (cds::LooksLikeXml(data))
        reader = cds::OpenXmlPacket(data, sourceName);
    else
        cds::Fail(sourceName, "ikke en datapakke: den begynner med " + cds::DescribeStart(data) +
                                  ", verken den binære signaturen 96 19 E0 BD eller XML");
    // This check runs before Close, so a name with a control character leaves the dataset open as
    // it was.
    for (const TFieldDef& def : reader->Fields())
        if (std::any_of(def.Name.begin(), def.Name.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; }))
            cds::Fail(sourceName,
                      "feltnavnet \"" + cds::Printable(def.Name) + "\" har kontrolltegn");
    try {
        dataSet.Close();
        dataSet.FieldDefs() = reader->Fields();
        dataSet.CreateDataSet();
        // The builder receives its own copy of the change log. Finish runs only after every record
        // was read, and it places the kept versions and ends the bulk load.
        cds::TCurrentRowBuilder builder(dataSet, reader->ChangeLog(), sourceName);
        reader->ReadRecords(builder);
        builder.Finish();
    } catch (const ECdsFormatError&) {
        dataSet.Close();
        throw;
    } catch (const Exception& e) {
        // The dataset refused the structure or a value (duplicate field name, ...).
        dataSet.Close();
        // The fault is rethrown as ECdsFormatError with the source name, so callers see one
        // exception type for every load fault.
        cds::Fail(sourceName, e.what());
    }
}

// Both XML variants share one writer, and the flag selects UTF-8 output.
std::string SaveDataPacket(const TClientDataSet& dataSet, TDataPacketFormat format) {
    if (!dataSet.Active()) cds::FailSave(dataSet, "det er ikke åpent");
    switch (format) {
    case TDataPacketFormat::dfBinary:
        return cds::WriteBinaryPacket(dataSet);
    case TDataPacketFormat::dfXML:
        return cds::WriteXmlPacket(dataSet, false);
    case TDataPacketFormat::dfXMLUTF8:
        return cds::WriteXmlPacket(dataSet, true);
    }
    throw ECdsFormatError("Ukjent datapakkeformat");
}

// The packet is built before the file is opened, so a value that cannot be saved leaves an
// existing file untouched.
void TClientDataSet::SaveToFile(const std::string& fileName, TDataPacketFormat format) const {
    std::string data = SaveDataPacket(*this, format);
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (!file)
        throw ECdsFormatError("Kan ikke opprette filen " + fileName + ": " + std::strerror(errno));
    file.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Closing flushes the stream, so the second check also covers a failed write or flush.
    file.close();
    if (!file)
        throw ECdsFormatError("Kan ikke skrive filen " + fileName + ": " + std::strerror(errno));
}

// The whole file is read into memory. An empty file reaches LoadDataPacket and is reported there
// as empty, and the file name serves as the source name in every message.
void TClientDataSet::LoadFromFile(const std::string& fileName) {
    std::ifstream file(fileName, std::ios::binary);
    if (!file)
        throw ECdsFormatError("Kan ikke åpne filen " + fileName + ": " + std::strerror(errno));
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad())
        throw ECdsFormatError("Kan ikke lese filen " + fileName + ": " + std::strerror(errno));
    LoadDataPacket(*this, std::move(content).str(), fileName);
}

std::string TClientDataSet::SaveToString(TDataPacketFormat format) const {
    return SaveDataPacket(*this, format);
}

void TClientDataSet::LoadFromString(const std::string& data, const std::string& sourceName) {
    LoadDataPacket(*this, data, sourceName);
}

} // namespace sirko
