// TLogg: the insert binds every value, so apostrophes in a message pass unchanged;
// double quotes are still turned into apostrophes because the suite's log viewer has
// always shown them that way. The failure text keeps the statement in the old spliced
// form, which is what a reader pastes into a query tool to retry it by hand.
#include "Loggdm.h"

#include "ParametereDM.h"

#include "db/BaseDataAccessLayer.h"
#include "db/SQLConnection.h"

#include "core/Felles.h"
#include "core/FormatSettings.h"
#include "core/Text.h"

#include <iostream>

#include <spdlog/spdlog.h>

namespace sirko {

TLogg* Logg = nullptr;

namespace {

constexpr const char* kSqlInsertPrefix = "INSERT INTO Logg (DatoTid, ModulNr, LoggMelding,";
constexpr const char* kSqlInsertSuffix =
    ",BrukerNr,NodeNr) values (CURRENT_TIMESTAMP, :modul, :tekst, :loggtype, :brukernr, :nodenr)";
constexpr const char* kSqlFailedInsert =
    "INSERT INTO Logg (DatoTid, ModulNr, LoggMelding,%s,BrukerNr,NodeNr) values "
    "(CURRENT_TIMESTAMP, %d, '%s', %d, %d, %d)";
// An empty result still names the columns, which is all the detection needs.
constexpr const char* kSqlLoggColumns = "select * from Logg where 1=0";
constexpr const char* kSqlInterBaseLoggType =
    "select 1 as field1 from rdb$relation_fields where rdb$relation_name = 'LOGG' and "
    "rdb$field_name = 'LOGGTYPE' ";

} // namespace

TLogg::TLogg() : nodeNr_(GetNodeNr()) {}
TLogg::~TLogg() {
    Flush();
}

void TLogg::SetLayer(std::unique_ptr<TDataAccessLayer> layer, TDialekt dialekt) {
    layer_ = std::move(layer);
    dialekt_ = dialekt;
}

void TLogg::SetVisualLogging(TZRBParams* params, std::string programFileName) {
    visualLoggingParams_ = params;
    programFileName_ = std::move(programFileName);
}

std::string TLogg::CleanText(const std::string& text) {
    return Utf8Left(ReplaceAll(text, "\"", "'"), kLoggMeldingMaxLength);
}

void TLogg::WriteLog(int kind, int module, const std::string& text) {
    if (module == kModulVisuellLogging) {
        if (!visualLoggingParams_) return;
        if (!VisualLoggingEnabled(visualLoggingParams_->ReadString("VISUELLOGGINGAVPROGRAMMER"),
                                  programFileName_))
            return;
    }
    if (kind == lkError && errorCount_++ == 0) firstError_ = text;
    held_.push_back(THeldRow{kind, module, CleanText(text)});
    Flush();
}

void TLogg::Flush() {
    try {
        // Inside a transaction the rows would share its fate; they wait for its end.
        if (layer_ && layer_->InTransaction()) return;
    } catch (const std::exception&) {
        // A connection that cannot answer is tried by the insert, which counts it.
    }
    for (; !held_.empty(); held_.pop_front()) {
        // Once the database has refused a row (a lock, a read-only file), the rows after
        // it wait for the one try at the end rather than each waiting out the lock, and
        // the log keeps its order.
        if (!failed_.empty() || !Insert(held_.front())) failed_.push_back(held_.front());
    }
}

bool TLogg::Insert(const THeldRow& row) {
    try {
        if (!layer_) throw Exception("Loggen har ingen databaseforbindelse");
        if (!columnDetected_) DetectLogTypeColumn();
        const std::string sql = kSqlInsertPrefix + typeColumnName_ + kSqlInsertSuffix;
        layer_->ExecSQLParams(sql, VerdierEtterNavn(sql, {{"modul", row.module},
                                                          {"tekst", row.text},
                                                          {"loggtype", row.kind + 1},
                                                          {"brukernr", UserNr},
                                                          {"nodenr", nodeNr_}}));
        return true;
    } catch (const std::exception& e) {
        ++failureCount_;
        lastFailureCause_ = e.what();
        lastFailure_ = row.text + " -> \r" + e.what() + "\r" +
                       Format(kSqlFailedInsert, {typeColumnName_, row.module, row.text,
                                                 row.kind + 1, UserNr, nodeNr_});
        if (EchoFailures) {
            std::cerr << "Logg: skriving feilet (" << failureCount_ << "): " << lastFailure_
                      << std::endl;
        }
        return false;
    }
}

void TLogg::LogProgramStarted() {
    int major = 0, minor = 0, release = 0, build = 0;
    GetVersionNumbers(major, minor, release, build);
    WriteLog(lkProgramStarted, kModulProgram, "PROGRAM STARTET, Build " + std::to_string(build));
}

void TLogg::LogProgramEnded() {
    Flush();
    // A lock that has gone since lets the refused rows in now, before the end row; the
    // first that is still refused ends the try.
    while (!failed_.empty() && Insert(failed_.front()))
        failed_.pop_front();
    WriteLog(lkProgramEnded, kModulProgram, "PROGRAM AVSLUTTET");
}

void TLogg::LogReportCounter(const std::string& name, bool scheduled, TZRBParams* params) {
    const std::string report = Trim(name);
    LogReportRun(report, scheduled);
    if (!params) return;
    try {
        const std::string counter = (scheduled ? "RAPLOGGTID" : "RAPLOGG") + report;
        if (params->ParamExists(counter))
            params->WriteInteger(counter, params->ReadInteger(counter) + 1);
    } catch (const std::exception& e) {
        // A counter is a statistic; a report must not fail over it.
        spdlog::warn("Rapporttelleren for {} ble ikke oppdatert: {}", report, e.what());
    }
}

void TLogg::LogReportRun(const std::string& report, bool scheduled) {
    WriteLog(lkInfo, kModulRapport,
             "RAPPORTTELLER: " + report + (scheduled ? " TIDSSTYRT" : " MANUELT"));
}

void TLogg::DetectLogTypeColumn() {
    if (dialekt_ == TDialekt::MSSQL) {
        SetLogTypeColumn(true);
    } else if (dialekt_ == TDialekt::SQLite) {
        auto ds = layer_->OpenQuery(kSqlLoggColumns);
        SetLogTypeColumn(ds && ds->FindField("LoggType") != nullptr);
    } else {
        auto ds = layer_->OpenQuery(kSqlInterBaseLoggType);
        SetLogTypeColumn(ds && !ds->IsEmpty());
    }
}

void TLogg::SetLogTypeColumn(bool hasLoggType) {
    hasLoggType_ = hasLoggType;
    typeColumnName_ = hasLoggType ? "LoggType" : "Type";
    columnDetected_ = true;
}

int TLogg::VisualLoggingProgramCode(std::string_view programFileName) {
    if (programFileName == "Zudar.exe") return 1;
    if (programFileName == "ZERevoruzev.exe") return 2;
    if (programFileName == "Sirkofakt.exe") return 3;
    if (programFileName == "rovuzuze.exe") return 4;
    return 0;
}

bool TLogg::VisualLoggingEnabled(const std::string& list, std::string_view programFileName) const {
    const int code = VisualLoggingProgramCode(programFileName);
    if (code == 0) return false;
    for (const std::string& item : SplitString(list, ',')) {
        if (StrToInt(item) == code) return true;
    }
    return false;
}

} // namespace sirko
