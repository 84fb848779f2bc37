// The diagnostic log captured in memory, for tests that check what a unit warns about.
#pragma once

#include <spdlog/sinks/ostream_sink.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <sstream>
#include <string>

namespace sirko::testing {

// Replaces the default logger with one that writes to memory, for as long as it lives.
class TCapturedLog {
public:
    TCapturedLog() : previous_(spdlog::default_logger()) {
        auto sink = std::make_shared<spdlog::sinks::ostream_sink_mt>(out_);
        auto logger = std::make_shared<spdlog::logger>("captured", sink);
        logger->set_level(spdlog::level::trace);
        spdlog::set_default_logger(logger);
    }
    ~TCapturedLog() { spdlog::set_default_logger(previous_); }
    std::string Text() const { return out_.str(); }

private:
    std::ostringstream out_;
    std::shared_ptr<spdlog::logger> previous_;
};

} // namespace sirko::testing
