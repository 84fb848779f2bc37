// The SQL Server connection and the job's lock, as far as the drivers here allow. No
// server runs here, so a stand-in on a loopback port plays the server's first two
// answers: it reads FreeTDS's pre-login, answers that it does not encrypt, and reads
// the login record, which then carries the user, the database and the password in the
// clear. That proves what the connection's parameter lines (with a data source or
// with a driver and a server) put on the wire; the session after the login, the lock
// and the transactions need a server (README: "Not run against a SQL Server here").
#include "../db/test_dal_support.h"

#include "db/BaseDataAccessLayer.h"
#include "db/SQLConnection.h"
#include "job/JobbLaas.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <future>
#include <optional>
#include <thread>

using namespace sirko;
using namespace sirko::testing;

namespace {

// What a login record says, its texts read back from UTF-16.
struct TInnlogging {
    std::string Bruker, Passord, Database, Tjener;
};

// A TDS packet: the type byte and the payload after the 8-byte header.
struct TPakke {
    int Type = -1;
    std::string Innhold;
};

bool LesAlt(int fd, char* buffer, size_t n) {
    while (n > 0) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 10000) <= 0) return false;
        const ssize_t lest = read(fd, buffer, n);
        if (lest <= 0) return false;
        buffer += lest;
        n -= static_cast<size_t>(lest);
    }
    return true;
}

std::optional<TPakke> LesPakke(int fd) {
    unsigned char hode[8];
    if (!LesAlt(fd, reinterpret_cast<char*>(hode), 8)) return std::nullopt;
    const size_t lengde = (hode[2] << 8) | hode[3];
    if (lengde < 8) return std::nullopt;
    TPakke pakke{hode[0], std::string(lengde - 8, '\0')};
    if (!LesAlt(fd, pakke.Innhold.data(), pakke.Innhold.size())) return std::nullopt;
    return pakke;
}

// ASCII from UTF-16LE; the password's bytes are first unscrambled (XOR 0xA5, then the
// nibbles swapped), as the login record keeps them.
std::string Utf16Tekst(const std::string& innhold, size_t offset, size_t tegn, bool passord) {
    std::string tekst;
    for (size_t i = 0; i < tegn && offset + 2 * i + 1 < innhold.size(); ++i) {
        unsigned char b = static_cast<unsigned char>(innhold[offset + 2 * i]);
        if (passord) {
            b ^= 0xA5;
            b = static_cast<unsigned char>((b << 4) | (b >> 4));
        }
        tekst += static_cast<char>(b);
    }
    return tekst;
}

TInnlogging LesInnlogging(const std::string& post) {
    auto felt = [&](size_t plass, bool passord = false) {
        const size_t offset = static_cast<unsigned char>(post[plass]) |
                              (static_cast<unsigned char>(post[plass + 1]) << 8);
        const size_t tegn = static_cast<unsigned char>(post[plass + 2]) |
                            (static_cast<unsigned char>(post[plass + 3]) << 8);
        return Utf16Tekst(post, offset, tegn, passord);
    };
    // After 36 bytes of fixed fields: host, user, password, program, server, unused,
    // library, language, database, each an offset and a length in characters.
    return {felt(40), felt(44, true), felt(68), felt(52)};
}

// One loopback port that takes one connection, answers the pre-login (no encryption),
// records the login record and hangs up.
class TTdsStandIn {
public:
    TTdsStandIn() {
        lytter_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in adresse{};
        adresse.sin_family = AF_INET;
        adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(lytter_, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse);
        listen(lytter_, 1);
        socklen_t lengde = sizeof adresse;
        getsockname(lytter_, reinterpret_cast<sockaddr*>(&adresse), &lengde);
        port_ = ntohs(adresse.sin_port);
        svar_ = std::async(std::launch::async, [this] { return Betjen(); });
    }
    ~TTdsStandIn() {
        shutdown(lytter_, SHUT_RDWR);
        close(lytter_);
    }
    int Port() const { return port_; }
    std::optional<TInnlogging> Innlogging() { return svar_.get(); }

private:
    std::optional<TInnlogging> Betjen() {
        pollfd p{lytter_, POLLIN, 0};
        if (poll(&p, 1, 20000) <= 0) return std::nullopt;
        const int fd = accept(lytter_, nullptr, nullptr);
        if (fd < 0) return std::nullopt;
        std::optional<TInnlogging> innlogging;
        if (auto forhaand = LesPakke(fd); forhaand && forhaand->Type == 0x12) {
            // VERSION (6 bytes at 11) and ENCRYPTION (1 byte at 17: not supported).
            const unsigned char svar[] = {0x04, 0x01, 0x00, 26,   0x00, 0x00, 0x01, 0x00, 0x00,
                                          0x00, 11,   0x00, 6,    0x01, 0x00, 17,   0x00, 1,
                                          0xFF, 0x0B, 0x00, 0x0C, 0x38, 0x00, 0x00, 0x02};
            if (write(fd, svar, sizeof svar) == static_cast<ssize_t>(sizeof svar))
                if (auto post = LesPakke(fd); post && post->Type == 0x10)
                    innlogging = LesInnlogging(post->Innhold);
        }
        close(fd);
        return innlogging;
    }

    int lytter_ = -1;
    int port_ = 0;
    std::future<std::optional<TInnlogging>> svar_;
};

TEST(SqlServerConnection, TheLoginCarriesUserDatabaseAndPasswordWithOrWithoutADataSource) {
    TOdbcTestSetup::Instance();
    TTdsStandIn medKilde;
    const std::string kilde = "ZuridiradTdsStandIn" + std::to_string(medKilde.Port());
    {
        const char* mappe = std::getenv("ODBCSYSINI");
        ASSERT_NE(mappe, nullptr);
        std::ofstream(std::string(mappe) + "/odbc.ini", std::ios::app)
            << "\n[" << kilde << "]\nDriver=FreeTDS\nServer=127.0.0.1\nPort=" << medKilde.Port()
            << "\nTDS_Version=7.3\n";
    }
    TTdsStandIn utenKilde;
    const std::vector<std::string> felles{"DataBase=SirkoStore", "User_Name=QYSirkoLogin",
                                          "Password= {hemme;lig}=}", "LoginTimeout=5"};
    const struct {
        const char* Form;
        TTdsStandIn& Tjener;
        std::vector<std::string> Linjer;
    } tilfeller[] = {
        {"data source", medKilde, {"DSN=" + kilde}},
        {"driver and server",
         utenKilde,
         {std::string("ODBCDriver=") + kFreeTdsDriver, "HostName=127.0.0.1",
          "Port=" + std::to_string(utenKilde.Port()), "ODBC.TDS_Version=7.3"}},
    };
    for (const auto& t : tilfeller) {
        SCOPED_TRACE(t.Form);
        TSQLConnection forbindelse("tds");
        forbindelse.DriverName = "MSSQL";
        for (const auto& linjer : {t.Linjer, felles})
            for (const auto& linje : linjer)
                forbindelse.Params.Add(linje);
        EXPECT_THROW(forbindelse.Open(), ESQLDriverError)
            << "the stand-in hangs up after the login";
        const auto innlogging = t.Tjener.Innlogging();
        ASSERT_TRUE(innlogging) << "no login record reached the port";
        EXPECT_EQ(innlogging->Bruker, "QYSirkoLogin");
        EXPECT_EQ(innlogging->Database, "SirkoStore");
        EXPECT_EQ(innlogging->Passord, " {hemme;lig}=}") << "braced whole, braces as given";
        EXPECT_EQ(innlogging->Tjener, "127.0.0.1");
    }
}

// FreeTDS cannot be given a value holding "};": it would take the rest for the next
// attribute. Such a password is refused before anything is sent.
TEST(SqlServerConnection, AValueFreeTdsWouldCutShortIsRefused) {
    TSQLConnection forbindelse("tds");
    forbindelse.DriverName = "MSSQL";
    for (const std::string linje :
         {std::string("ODBCDriver=") + kFreeTdsDriver, std::string("HostName=127.0.0.1"),
          "Port=" + std::to_string(TOdbcTestSetup::Instance().ClosedPort()),
          std::string("Password=a};UID=sa"), std::string("LoginTimeout=1")})
        forbindelse.Params.Add(linje);
    try {
        forbindelse.Open();
        FAIL() << "opened";
    } catch (const ESQLDriverError& e) {
        EXPECT_EQ(e.Message(), "En tilkoblingsverdi med \"};\" kan ikke sendes til "
                               "ODBC-driveren");
    }
}

// ---- the lock -------------------------------------------------------------------------

// Answers the lock's question with the given result code and keeps every statement.
class TLaasLag : public TDataAccessLayer {
public:
    TLaasLag(int svar, std::vector<std::string>& setninger)
        : TDataAccessLayer("Sirko"), svar_(svar), setninger_(setninger) {}
    std::unique_ptr<TClientDataSet> OpenQuery(const std::string& sql) override {
        return OpenQueryParams(sql, std::nullopt);
    }
    std::unique_ptr<TClientDataSet> OpenQueryParams(const std::string& sql,
                                                    const TParams&) override {
        setninger_.push_back(sql);
        auto ds = std::make_unique<TClientDataSet>();
        ds->AddFieldDef("RESULTAT", TFieldType::ftInteger);
        ds->CreateDataSet();
        ds->AppendRecord({Variant(svar_)});
        ds->First();
        return ds;
    }
    void ExecSQL(const std::string& sql) override { setninger_.push_back(sql); }

private:
    int svar_;
    std::vector<std::string>& setninger_;
};

// sp_getapplock answers 0 (granted), 1 (granted after a wait), -1 (timed out), -2
// (cancelled), -3 (deadlock victim) or -999 (a bad call). A granted lock is given back
// by the same session (owner Session) when the run's work is done.
TEST(JobLock, TheApplicationLockIsTakenBySessionAndGivenBackWhenTheWorkIsDone) {
    for (const int svar : {0, 1, -1, -2, -3, -999}) {
        SCOPED_TRACE(svar);
        std::vector<std::string> setninger;
        {
            auto laas = TJobbLaas::TaIDatabasen(std::make_unique<TLaasLag>(svar, setninger));
            EXPECT_EQ(laas != nullptr, svar >= 0);
            ASSERT_EQ(setninger.size(), 1u);
            EXPECT_NE(setninger[0].find("@LockOwner = 'Session'"), std::string::npos);
            EXPECT_NE(setninger[0].find("@LockTimeout = 0"), std::string::npos);
        }
        if (svar < 0) {
            EXPECT_EQ(setninger.size(), 1u) << "a lock not granted is not given back";
        } else {
            ASSERT_EQ(setninger.size(), 2u);
            EXPECT_EQ(setninger[1],
                      "EXEC sp_releaseapplock @Resource = 'zuridirad', @LockOwner = 'Session'");
        }
    }
}

} // namespace
