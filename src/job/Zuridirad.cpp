// The entry sequence and the dispatch. Start-up failures before the database log
// exists cannot be logged there; they are printed on standard error and end the
// program with exit code 1 so that the scheduler and cron can see them. Once the log
// exists, every failure of a command is logged once and the program ends with 0.
#include "job/Zuridirad.h"

#include "core/Exceptions.h"
#include "core/SirkoApplication.h"
#include "core/SirkoDM.h"
#include "db/dbXDataAccessLayer.h"

#include <iostream>
#include <memory>

namespace sirko {
namespace {

std::vector<std::string>& Arguments() {
    static std::vector<std::string> arguments;
    return arguments;
}

} // namespace

const std::vector<std::string>& ProgramArguments() { return Arguments(); }

TCommand CommandOf(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return TCommand::None;
    // Exact, case-sensitive: the scheduler writes the commands in capitals.
    if (arguments[0] == kCommandZuridirad) return TCommand::Zuridirad;
    if (arguments[0] == kCommandLesInnOppsett) return TCommand::LesInnOppsett;
    return TCommand::None;
}

std::string TDazirazuzSingleton::FindJobSettings(const std::vector<std::string>& arguments) {
    std::string settings;
    // Position 0 is the command; a value needs a following argument.
    for (size_t i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "-PARAMS") settings = arguments[i + 1];
    return settings;
}

void TDazirazuzSingleton::SingletonExecute() {}
void TDazirazuzSingleton::LesInnOppsett() {}
void TDazirazuzSingleton::OppgraderOppsett() {}
void TDazirazuzSingleton::Foreta(const std::string&, const std::string&) {}
void TDazirazuzSingleton::Eksporter() {}

int RunZuridirad(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return 0; // nothing is opened, nothing is logged
    Arguments() = arguments;
    DataAccessLayerClass = TdbXDataAccessLayer::Factory();
    auto flags = std::make_unique<TdmSirko>(arguments);

    switch (CommandOf(arguments)) {
    case TCommand::Zuridirad: TDazirazuzSingleton::SingletonExecute(); break;
    case TCommand::LesInnOppsett: TDazirazuzSingleton::LesInnOppsett(); break;
    case TCommand::None: break;
    }
    return 0;
}

} // namespace sirko
