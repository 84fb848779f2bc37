#include "JobbLaas.h"

#include "core/Exceptions.h"
#include "db/BaseDataAccessLayer.h"

#include <spdlog/spdlog.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace sirko {
namespace {

class TFilLaas : public TJobbLaas {
public:
    explicit TFilLaas(int fd) : fd_(fd) {}
    ~TFilLaas() override { ::close(fd_); } // closing releases the lock

private:
    int fd_;
};

// sp_getapplock answers 0 or 1 when granted, negative when not.
constexpr const char* kApplikasjonsLaas =
    "DECLARE @r INT; EXEC @r = sp_getapplock @Resource = 'zuridirad', @LockMode = "
    "'Exclusive', @LockOwner = 'Session', @LockTimeout = 0; SELECT @r AS RESULTAT";
constexpr const char* kFrigiApplikasjonsLaas =
    "EXEC sp_releaseapplock @Resource = 'zuridirad', @LockOwner = 'Session'";

// Held by the session of the main connection, which outlives the run's work: given back
// when the work is done, so that a lock taken twice in one run (the session counts
// them) is not left behind. The session's end releases it anyway.
class TSesjonsLaas : public TJobbLaas {
public:
    explicit TSesjonsLaas(std::unique_ptr<TDataAccessLayer> lag) : lag_(std::move(lag)) {}
    ~TSesjonsLaas() override {
        try {
            lag_->ExecSQL(kFrigiApplikasjonsLaas);
        } catch (const std::exception& e) {
            spdlog::warn("Jobblåsen ble ikke frigitt: {}", e.what());
        }
    }

private:
    std::unique_ptr<TDataAccessLayer> lag_;
};

} // namespace

bool TJobbLaas::HoldesFil(const std::string& laasfil) {
    const int fd = ::open(laasfil.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // A shared lock is refused only while a run holds its exclusive one.
    const bool holdes = ::flock(fd, LOCK_SH | LOCK_NB) != 0;
    ::close(fd);
    return holdes;
}

std::unique_ptr<TJobbLaas> TJobbLaas::TaFil(const std::string& laasfil) {
    const int fd = ::open(laasfil.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) throw Exception("Kan ikke åpne låsfilen " + laasfil + ": " + std::strerror(errno));
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int feil = errno;
        ::close(fd);
        if (feil == EWOULDBLOCK) return nullptr;
        throw Exception("Kan ikke låse " + laasfil + ": " + std::strerror(feil));
    }
    return std::make_unique<TFilLaas>(fd);
}

std::unique_ptr<TJobbLaas> TJobbLaas::TaIDatabasen(std::unique_ptr<TDataAccessLayer> lag) {
    auto svar = lag->OpenQuery(kApplikasjonsLaas);
    if (svar->IsEmpty() || svar->Fields(0).AsInteger() < 0) return nullptr;
    return std::make_unique<TSesjonsLaas>(std::move(lag));
}

} // namespace sirko
