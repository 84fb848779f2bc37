// Sinks of the diagnostic log: 1 MB files, three kept. Every log file is opened
// close-on-exec, so a program the job launches (the SQL install tool) never inherits it.
#include "DiagnosticLog.h"

#include <fcntl.h>

#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

namespace sirko {

void ConfigureDiagnosticLog(bool toStandardError, const std::string& programFolder) {
    std::shared_ptr<spdlog::logger> logger;
    if (!toStandardError) {
        try {
            spdlog::file_event_handlers handlers;
            handlers.after_open = [](const spdlog::filename_t&, std::FILE* file) {
                fcntl(fileno(file), F_SETFD, fcntl(fileno(file), F_GETFD) | FD_CLOEXEC);
            };
            auto sink = std::make_shared<spdlog::sinks::rotating_file_sink_mt>(
                programFolder + kDiagnosticLogFile, 1024 * 1024, 3, false, handlers);
            logger = std::make_shared<spdlog::logger>("zuridirad", sink);
            logger->set_level(spdlog::level::info);
            logger->flush_on(spdlog::level::info);
        } catch (const spdlog::spdlog_ex&) {
            logger.reset();
        }
    }
    if (!logger) {
        logger = std::make_shared<spdlog::logger>(
            "zuridirad", std::make_shared<spdlog::sinks::stderr_sink_mt>());
        logger->set_level(toStandardError ? spdlog::level::debug : spdlog::level::warn);
    }
    spdlog::set_default_logger(logger);
}

} // namespace sirko
