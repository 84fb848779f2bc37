// The entry sequence and the dispatch. Start-up failures before the database log
// exists cannot be logged there; they are printed on standard error and end the
// program with exit code 1 so that the scheduler and cron can see them. Once the log
// exists, every failure of a command is logged once, and a run that failed, or whose
// log rows the database refused, also says so on standard error and exits with 1.
#include "job/Zuridirad.h"

#include "Databaseoppgradering.h"
#include "DazirazuzsOppgjoerJobb.h"
#include "Eksport.h"
#include "Jobboppsett.h"
#include "Kjoereplan.h"
#include "OppsettImport.h"
#include "OppsettOppstart.h"

#include "core/DiagnosticLog.h"
#include "core/Exceptions.h"
#include "core/SirkoApplication.h"
#include "core/SirkoDM.h"
#include "db/DBHlpr.h"
#include "db/GDBPassOrd.h"
#include "db/dbXDataAccessLayer.h"
#include "db/dbxMaindm.h"
#include "engine/FinansRapportDefinisjonerdm.h"
#include "reporting/RapportKjoerer.h"
#include "saft/SaftEksport.h"
#include "services/Loggdm.h"
#include "services/ParametereDM.h"
#include "settlement/Posteringsfil.h"

#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <iostream>
#include <memory>

namespace sirko {
namespace {

std::vector<std::string>& Arguments() {
    static std::vector<std::string> arguments;
    return arguments;
}

// The PDF posting report of a settlement's day, run in this process: the folder goes
// to the report as it is, without the "%" of a request line. Delivered definitions are
// imported first, as the report window does, so that a posting report delivered just
// now is the one printed (also under version 3, where no settlement run imported it).
void SkrivPosteringsrapport(const std::string& pdfMappe, const std::string& filnavn,
                            TDateTime dato) {
    const TMiljoe miljoe = MiljoeFraOppstart();
    TdmFinansRapportDefinisjoner(miljoe.LagKlasse, miljoe.ProgramMappe, miljoe.Logg,
                                 miljoe.Databaser.Hoved)
        .ImporterDefinisjoner();
    TRapportForespoersel forespoersel;
    forespoersel.RapportNavn = kPosteringsrapport;
    forespoersel.PeriodeType = TPeriodeType::GittDato;
    forespoersel.Dato = dato;
    forespoersel.Format = "PDF";
    forespoersel.Mappe = pdfMappe;
    forespoersel.FilNavn = filnavn;
    forespoersel.MappeSynk = TFolderSync::ByCaller; // once after all of the night's reports
    TRapportKjoerer(miljoe).Utfoer(forespoersel);
}

} // namespace

const std::vector<std::string>& ProgramArguments() {
    return Arguments();
}

TCommand CommandOf(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return TCommand::None;
    // Exact, case-sensitive: the scheduler writes the commands in capitals.
    if (arguments[0] == kCommandZuridirad) return TCommand::Zuridirad;
    if (arguments[0] == kCommandLesInnOppsett) return TCommand::LesInnOppsett;
    if (arguments[0] == kCommandPlan) return TCommand::Plan;
    if (arguments[0] == kCommandSaft) return TCommand::Saft;
    return TCommand::None;
}

std::optional<std::string> UkjentArgument(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return std::nullopt;
    if (CommandOf(arguments) == TCommand::None) return arguments[0];
    for (size_t i = 1; i < arguments.size(); ++i) {
        const bool parametere = arguments[i] == "-PARAMS" || arguments[i - 1] == "-PARAMS";
        if (!parametere && !TdmSirko::ErFlagg(arguments[i])) return arguments[i];
    }
    return std::nullopt;
}

// Only asked of settings that were read once already: a DATO that is no date is told by
// the job itself.
namespace {
bool BerOmDato(const std::string& innstillinger) {
    try {
        return LesJobboppsett(innstillinger, Now()).DatoGitt;
    } catch (const std::exception&) {
        return true;
    }
}
} // namespace

std::string TDazirazuzSingleton::FindJobSettings(const std::vector<std::string>& arguments) {
    std::string settings;
    // Position 0 is the command; a value needs a following argument.
    for (size_t i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "-PARAMS") settings = arguments[i + 1];
    return settings;
}

void TDazirazuzSingleton::SingletonExecute() {
    Logg->LogInfo(kModulKontering, "Zuridirad.exe: SingletonExecute");
    const auto laas = TaButikkensJobbLaas();
    if (!laas) {
        const std::string tekst = "Zuridirad.exe: En annen kjøring av jobben pågår for denne "
                                  "butikken; denne kjøringen avslutter uten å gjøre noe";
        // A night that finds another run leaves the work to it; a day asked for by DATO
        // was not settled, and whoever asked must hear so.
        if (BerOmDato(FindJobSettings(ProgramArguments())))
            Logg->LogError(kModulKontering,
                           tekst +
                               "; DATO ble ikke kontert, kjør kommandoen igjen når den er ferdig");
        else
            Logg->LogInfo(kModulKontering, tekst);
        return;
    }
    // Read again: the upgrade of this run may just have renamed the configuration.
    if (ZRBParams->ReadString("DAZIRAZUZSNAVN") == kDazirazuzsnavnVersjon3) {
        try {
            auto sales = CreateDataAccessLayer(DatabaseNames[1]);
            sales->ExecProc("dazirazuz", std::nullopt);
        } catch (const std::exception& e) {
            // The export of what the procedure did finish still runs.
            Logg->LogError(kModulKontering,
                           std::string("Feilet ved kjøring av kontering: ") + e.what());
        }
        Eksporter();
        return;
    }
    LesInnOppsett();
    Foreta(FindJobSettings(ProgramArguments()), kVersion2ReportName);
    Eksporter();
}

// Imports the delivered definition files waiting beside the program (the posting
// data's construction does that) and, under version 3 on SQL Server, runs a newer
// install script with the SQL Server command-line tool.
void TDazirazuzSingleton::LesInnOppsett() {
    const TMiljoe miljoe = MiljoeFraOppstart();
    TOppsettImport import(
        miljoe,
        [] {
            TdmFinansRapportDefinisjoner(DataAccessLayerClass, SirkoApplication().ExePath, Logg)
                .ImporterDefinisjoner();
        },
        TInstallasjonsverktoey::FraMiljoe(), [] { return DBHlpr()->DatabasePassword(0); });
    import.LesInnOppsett();
}

// Under the store's lock, released again before the command runs. A run that finds
// the lock taken leaves the upgrades to the run that holds it, which made them first.
void TDazirazuzSingleton::OppgraderOppsett() {
    const auto laas = TaButikkensJobbLaas();
    if (!laas) {
        Logg->LogInfo(kModulKontering, "Zuridirad.exe: En annen kjøring av jobben pågår for "
                                       "denne butikken; den oppgraderer databasen");
        return;
    }
    const TMiljoe miljoe = MiljoeFraOppstart();
    TDatabaseoppgradering(miljoe).OppgraderOppsett();
}

void TDazirazuzSingleton::Foreta(const std::string& settings, const std::string& reportName) {
    Logg->LogInfo(kModulKontering, "Zuridirad.exe: Foreta(" + settings + ")");
    const TMiljoe miljoe = MiljoeFraOppstart();
    TDazirazuzsOppgjoerJobb jobb(miljoe);
    jobb.Rapportnavn = reportName;
    jobb.UtfoerJobb(settings);
}

void TDazirazuzSingleton::Saft(const std::string& settings) {
    Logg->LogInfo(kModulKontering, "Zuridirad.exe: SAF-T(" + settings + ")");
    const saft::TSaftResultat r =
        saft::SkrivSaft(MiljoeFraOppstart(), saft::LesSaftInnstillinger(settings));
    // The warnings are in the log too; the one who ran the command sees them here.
    for (const std::string& advarsel : r.Advarsler)
        std::cerr << "zuridirad: -SAFT: advarsel: " << advarsel << "\n";
    Logg->LogInfo(kModulKontering, "Zuridirad.exe: SAF-T-filen " + r.Fil + " er skrevet");
    std::cout << r.Fil << "\n";
}

void TDazirazuzSingleton::Eksporter() {
    const TMiljoe miljoe = MiljoeFraOppstart();
    TDazirazuzsEksport eksport(miljoe, SkrivPosteringsrapport);
    eksport.Eksporter();
}

namespace {

// The start-up modules, freed in the reverse order of their creation; the program-wide
// pointers are cleared with them.
struct TStartModules {
    std::unique_ptr<TdmdbxMain> connections;
    std::unique_ptr<TLogg> logg;
    std::unique_ptr<TZRBParams> params;

    ~TStartModules() {
        ZRBParams = nullptr;
        params.reset();
        Logg = nullptr;
        logg.reset();
        connections.reset();
    }
};

// Steps 5 to 9 of the entry: connections, the log with its start line,
// parameter store and, on a database without the job's parameters, the catalogue.
void CreateStartModules(TStartModules& m, bool debug) {
    m.connections = std::make_unique<TdmdbxMain>();
    for (int index : {0, 1, 2})
        m.connections->ConnectDatabase(index, UseMSSQL());

    m.logg = std::make_unique<TLogg>();
    const TDialekt dialekt = DialektAv(*DBHlpr());
    m.logg->SetLayer(CreateDataAccessLayer(DatabaseNames[0]), dialekt);
    m.logg->EchoFailures = debug;
    Logg = m.logg.get();
    Logg->LogProgramStarted();

    m.params = std::make_unique<TZRBParams>();
    m.params->SetLayer(CreateDataAccessLayer(DatabaseNames[0]), dialekt);
    ZRBParams = m.params.get();
    if (!ZRBParams->ParamExists("DAZIRAZUZSNAVN") || !ZRBParams->ParamExists("DAZIRAZUZTESTMODUS"))
        ZRBParams->InstallDefaultParams();
}

// Step 10: every failure of a command is logged once; the text is returned so that the
// run can say so on standard error and in its exit code (empty: no failure).
std::string Dispatch(const std::vector<std::string>& arguments) {
    try {
        if (ZRBParams->ReadString("DAZIRAZUZSNAVN") != kDazirazuzsnavnVersjon3)
            TDazirazuzSingleton::OppgraderOppsett();
        switch (CommandOf(arguments)) {
        case TCommand::Zuridirad:
            TDazirazuzSingleton::SingletonExecute();
            break;
        case TCommand::LesInnOppsett:
            TDazirazuzSingleton::LesInnOppsett();
            break;
        case TCommand::Saft:
            TDazirazuzSingleton::Saft(TDazirazuzSingleton::FindJobSettings(arguments));
            break;
        case TCommand::None:
        case TCommand::Plan: // never dispatched: it runs without the start-up modules
            break;
        }
    } catch (const std::exception& e) {
        const std::string tekst = std::string("Zuridirad.exe feilet: ") + e.what();
        Logg->LogError(kModulProgram, tekst);
        return tekst;
    }
    return {};
}

// The first line of a message, for the one line on standard error.
std::string FoersteLinje(const std::string& tekst) {
    return tekst.substr(0, tekst.find_first_of("\r\n"));
}

} // namespace

namespace {

// Whether the embedded store's three files are there; a run would make the missing ones.
bool LagerFinnes(const TdmdbxMain& forbindelser) {
    if (forbindelser.UseMSSQL()) return true;
    for (int index : {0, 1, 2}) {
        const bool navngitt =
            FindFileNoCase(SirkoApplication().ExePath, DatabaseIniFiles[static_cast<size_t>(index)])
                .has_value();
        std::error_code ec;
        if (!navngitt && !std::filesystem::exists(TdmdbxMain::DefaultDatabaseFile(index), ec))
            return false;
    }
    return true;
}

// -PLAN: the run's decisions on the store as it stands, printed on standard output. It
// writes nothing: no log row (its log has no table), no upgrade, no lock file, no
// diagnostic log file, and no store in a program folder that has none.
int KjoerPlan(const std::vector<std::string>& arguments) {
    auto diagnose = std::make_shared<spdlog::logger>(
        "zuridirad", std::make_shared<spdlog::sinks::stderr_sink_mt>());
    diagnose->set_level(spdlog::level::warn);
    spdlog::set_default_logger(diagnose);
    if (const auto ukjent = UkjentArgument(arguments)) {
        std::cerr << "zuridirad: ukjent argument '" << *ukjent << "'\n";
        return kUtfallUkjentArgument;
    }
    DataAccessLayerClass = TdbXDataAccessLayer::Factory();
    TdmdbxMain forbindelser;
    if (!LagerFinnes(forbindelser)) {
        std::cout << "Programmappen har ingen database ennå: en kjøring lager den og installerer "
                     "parameterkatalogen, og har ingen bonger å kontere.\n";
        return kUtfallOk;
    }
    for (int index : {0, 1, 2})
        forbindelser.ConnectDatabase(index, UseMSSQL());
    const TDialekt dialekt = DialektAv(*DBHlpr());
    TZRBParams parametere;
    parametere.SetLayer(CreateDataAccessLayer(DatabaseNames[0]), dialekt);
    if (!parametere.ParamExists("DAZIRAZUZSNAVN") ||
        !parametere.ParamExists("DAZIRAZUZTESTMODUS")) {
        std::cout << "Parameterkatalogen er ikke installert: en kjøring installerer den først.\n";
        return kUtfallOk;
    }
    TLogg uteLogg; // no table: nothing the plan might log is written
    TMiljoe miljoe;
    miljoe.LagKlasse = DataAccessLayerClass;
    miljoe.Databaser = {DatabaseNames[0], DatabaseNames[1]};
    miljoe.Parametere = &parametere;
    miljoe.Logg = &uteLogg;
    miljoe.ProgramMappe = SirkoApplication().ExePath;
    miljoe.Dialekt = dialekt;
    miljoe.DBFunksjoner = DBFunksjonerClass;
    if (ButikkenHoldesAvEnKjoering())
        std::cout << "En annen kjøring av jobben pågår nå: en kjøring som startes nå gjør ingenting"
                  << (BerOmDato(TDazirazuzSingleton::FindJobSettings(arguments))
                          ? " og feiler, siden DATO er gitt"
                          : "")
                  << "; planen under gjelder butikken slik den står nå.\n";
    for (const std::string& linje :
         Kjoereplan(miljoe, TDazirazuzSingleton::FindJobSettings(arguments)))
        std::cout << linje << "\n";
    return kUtfallOk;
}

} // namespace

int RunZuridirad(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return kUtfallOk; // nothing is opened, nothing is logged
    SirkoApplication().KrevProgramMappe();
    if (CommandOf(arguments) == TCommand::Plan) return KjoerPlan(arguments);
    if (CommandOf(arguments) == TCommand::Zuridirad) {
        // A setting the job could only guess at (REVERSER=X) is refused before anything
        // is opened; a DATO that is no date is the job's to tell, as it always was.
        try {
            LesJobboppsett(TDazirazuzSingleton::FindJobSettings(arguments), Now());
        } catch (const EJobbInnstilling& e) {
            std::cerr << "zuridirad: -ZURIDIRAD: " << e.what() << "\n";
            return kUtfallUkjentArgument;
        } catch (const std::exception&) {
        }
    }
    if (CommandOf(arguments) == TCommand::Saft) {
        // Settings it cannot run with are a command line it did not understand; nothing
        // is opened for them.
        try {
            saft::LesSaftInnstillinger(TDazirazuzSingleton::FindJobSettings(arguments));
        } catch (const saft::ESaftInnstilling& e) {
            std::cerr << "zuridirad: -SAFT: " << e.what() << "\n";
            return kUtfallUkjentArgument;
        }
    }
    Arguments() = arguments;
    DataAccessLayerClass = TdbXDataAccessLayer::Factory();
    auto flags = std::make_unique<TdmSirko>(arguments);
    ConfigureDiagnosticLog(flags->Debug, SirkoApplication().ExePath);

    TStartModules modules;
    try {
        CreateStartModules(modules, flags->Debug);
    } catch (const std::exception& e) {
        // Nothing is dispatched after a failed start. The log, when it already exists,
        // keeps the record; the caller prints the line on standard error and exits 1.
        if (Logg) Logg->LogError(kModulProgram, std::string("Zuridirad.exe feilet: ") + e.what());
        throw;
    }

    const std::string feil = Dispatch(arguments);
    Logg->LogProgramEnded();
    // A failed run, or one whose record did not reach the log (a database locked or
    // read-only), is no success for the scheduler either.
    if (Logg->UnwrittenCount() > 0) {
        std::cerr << "zuridirad: " << Logg->UnwrittenCount()
                  << " rader kunne ikke skrives i databaseloggen: "
                  << FoersteLinje(Logg->LastFailureCause()) << "\n";
        return kUtfallFeilet;
    }
    if (!feil.empty()) {
        std::cerr << "zuridirad: " << FoersteLinje(feil) << "\n";
        return kUtfallFeilet;
    }
    // A step that failed and let the run go on (a folder not set up, a report that could
    // not be written) is in the log as an error; the scheduler hears of it too.
    if (Logg->ErrorCount() > 0) {
        std::cerr << "zuridirad: " << Logg->ErrorCount()
                  << " feil i databaseloggen; den første: " << FoersteLinje(Logg->FirstError())
                  << "\n";
        return kUtfallFeilet;
    }
    // Only the setup was brought up to date; a mistyped command in a unit file or a
    // crontab must not pass for a night's work.
    if (const auto ukjent = UkjentArgument(arguments)) {
        const bool kommando = CommandOf(arguments) == TCommand::None;
        std::cerr << "zuridirad: ukjent " << (kommando ? "kommando" : "argument") << " '" << *ukjent
                  << "' (zuridirad --help viser bruken)\n";
        return kUtfallUkjentArgument;
    }
    return kUtfallOk;
}

} // namespace sirko
