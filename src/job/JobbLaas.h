// One posting job at a time per store. On the embedded store the lock is an
// exclusive advisory lock on a file beside the main database file; on SQL Server it is
// an application lock held by the main connection's session. Either goes away with
// the process, also when it is killed, so a lock is never left behind.
#pragma once

#include <memory>
#include <string>

namespace sirko {

class TDataAccessLayer;

class TJobbLaas {
public:
    virtual ~TJobbLaas() = default;

    // The lock on the file laasfil (made when missing); null when another process
    // holds it. Raises when the file cannot be opened.
    static std::unique_ptr<TJobbLaas> TaFil(const std::string& laasfil);
    // Whether another process holds the lock on laasfil, asked without making the file
    // or holding anything afterwards: false when there is no such file.
    static bool HoldesFil(const std::string& laasfil);
    // The application lock "zuridirad" of the session of lag's connection; null when
    // another session holds it. The lock keeps the layer and gives the lock back
    // through it when it is destroyed.
    static std::unique_ptr<TJobbLaas> TaIDatabasen(std::unique_ptr<TDataAccessLayer> lag);
};

} // namespace sirko
