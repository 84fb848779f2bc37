// Shared by the data access tests: a temporary folder, the private ODBC set-up that
// points unixODBC at the SQLite ODBC driver (its own odbcinst.ini and odbc.ini, never
// the machine's), and the diagnostic log captured in memory.
#pragma once

#include "core/CoreTestSupport.h"
#include "support/CapturedLog.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace sirko::testing {

inline constexpr const char* kSQLiteOdbcDriver = "/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so";
inline constexpr const char* kFreeTdsDriver = "/usr/lib/x86_64-linux-gnu/odbc/libtdsodbc.so";
inline constexpr const char* kTestDsn = "ZuridiradTest";
// A FreeTDS data source for a port on 127.0.0.1 that nothing listens on.
inline constexpr const char* kClosedTdsDsn = "ZuridiradTdsClosed";

// A loopback port that was free a moment ago: bind, read the number, close.
inline int ClosedLoopbackPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(s);
        return 0;
    }
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

// A private temporary folder that can also write a small text file.
class TTempFolder : public TempFolder {
public:
    TTempFolder() : TempFolder("zdal-") {}
    std::string Dir() const { return Path().string(); }
    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(File(name), std::ios::binary) << text;
    }
};

// One process-wide ODBC set-up: driver "SQLite3" and data source ZuridiradTest on
// the file DatabaseFile(); driver "FreeTDS" and data source ZuridiradTdsClosed on
// ClosedPort(). unixODBC settles on its configuration folder the first
// time it reads it, so every test of the program shares one folder: an ODBCSYSINI
// already set by another test is used and added to, never replaced.
class TOdbcTestSetup {
public:
    static TOdbcTestSetup& Instance() {
        static TOdbcTestSetup setup;
        return setup;
    }
    const std::string& DatabaseFile() const { return databaseFile_; }
    int ClosedPort() const { return closedPort_; }

private:
    TOdbcTestSetup() {
        databaseFile_ = folder_.File("odbc.db");
        const char* shared = std::getenv("ODBCSYSINI");
        const std::filesystem::path dir = shared ? std::filesystem::path(shared) : folder_.Path();
        std::ofstream(dir / "odbcinst.ini", std::ios::app)
            << "\n[SQLite3]\nDescription=SQLite3 ODBC\nDriver=" << kSQLiteOdbcDriver
            << "\n\n[FreeTDS]\nDriver=" << kFreeTdsDriver << "\n";
        std::ofstream(dir / "odbc.ini", std::ios::app)
            << "\n[" << kTestDsn << "]\nDriver=SQLite3\nDatabase=" << databaseFile_
            << "\nLongNames=1\nTimeout=5000\n\n[" << kClosedTdsDsn
            << "]\nDriver=FreeTDS\nServer=127.0.0.1\nPort=" << closedPort_
            << "\nDatabase=Sirko\nTDS_Version=7.3\n";
        if (!shared) {
            setenv("ODBCSYSINI", dir.c_str(), 1);
            setenv("ODBCINI", (dir / "user-odbc.ini").c_str(), 1);
        }
    }
    TTempFolder folder_;
    std::string databaseFile_;
    int closedPort_ = ClosedLoopbackPort();
};

} // namespace sirko::testing
