// Network identity: the selection rules fed with made-up adapter lists and interface
// tables, and a sanity check of what this machine's tables give.
#include "services/Felles_IP.h"
#include "services/Ny_IP.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

namespace sirko {
namespace {

// Every adapter shares the same first five MAC bytes, and only the last byte varies. The
// description defaults to "eth", which contains no "virtual".
TAdapterInfo Adapter(int index, const std::string& ip, const std::string& description = "eth",
                     uint8_t last = 0x01) {
    TAdapterInfo a;
    a.Index = index;
    a.IpAddress = ip;
    a.Description = description;
    a.Address = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, last};
    return a;
}

// inet_addr returns the address in network byte order, the form the address rows hold.
uint32_t Ip(const char* dotted) {
    return inet_addr(dotted);
}

// TTraffic takes its IP from the address table by matching the interface index.
TTraffic Row(int index, const std::string& description, std::vector<uint8_t> mac,
             const std::vector<TIpAddrRow>& addresses) {
    TInterfaceRow row;
    row.Index = index;
    row.Description = description;
    row.PhysAddr = std::move(mac);
    return TTraffic(row, addresses);
}

TEST(NetworkIdentity, ChoosesTheQualifyingAdapterWithTheHighestIndex) {
    struct Case {
        const char* name;
        std::vector<TAdapterInfo> adapters;
        std::string prefix;
        bool found;
        std::string ip;
    };
    const std::vector<Case> cases = {
        {"only loopback", {Adapter(1, "127.0.0.1", "lo (virtual)")}, "", false, ""},
        {"highest index listed first",
         {Adapter(11, "10.0.0.11"), Adapter(3, "192.168.1.3")},
         "",
         true,
         "10.0.0.11"},
        {"highest index listed last",
         {Adapter(3, "192.168.1.3"), Adapter(11, "10.0.0.11")},
         "",
         true,
         "10.0.0.11"},
        {"virtual in any case",
         {Adapter(3, "192.168.1.3"), Adapter(9, "10.0.0.9", "VMware ViRtUaL Ethernet")},
         "",
         true,
         "192.168.1.3"},
        {"link-local",
         {Adapter(3, "192.168.1.3"), Adapter(9, "169.254.10.1")},
         "",
         true,
         "192.168.1.3"},
        {"unconfigured",
         {Adapter(3, "192.168.1.3"), Adapter(9, "0.0.0.0")},
         "",
         true,
         "192.168.1.3"},
        {"marker text",
         {Adapter(3, "192.168.1.3"), Adapter(9, "!not_found!")},
         "",
         true,
         "192.168.1.3"},
        {"prefix filter",
         {Adapter(3, "10.1.2.3"), Adapter(9, "192.168.1.9")},
         "10.",
         true,
         "10.1.2.3"},
        {"prefix matches nothing", {Adapter(3, "192.168.1.3")}, "10.", false, ""},
        {"address is trimmed", {Adapter(4, " 10.0.0.4 ")}, "", true, "10.0.0.4"},
        {"empty list", {}, "", false, ""},
    };
    for (const Case& c : cases) {
        // Both outputs start as "stale". When nothing qualifies, ip must become "" and mac empty,
        // so stale values never leak through.
        std::string mac = "stale", ip = "stale";
        EXPECT_EQ(ChooseMacAndIp(c.adapters, mac, ip, c.prefix), c.found) << c.name;
        EXPECT_EQ(ip, c.ip) << c.name;
        EXPECT_EQ(mac.empty(), !c.found) << c.name;
    }
}

TEST(NetworkIdentity, AdapterMacIsUpperCaseHexJoinedByDashes) {
    std::string mac, ip;
    ASSERT_TRUE(ChooseMacAndIp({Adapter(2, "10.0.0.2", "eth0", 0xAF)}, mac, ip));
    EXPECT_EQ(mac, "00-1A-2B-3C-4D-AF");
}

// Index 2 has two address rows, and the first one wins. The description is trimmed. An index with
// no address row gets "!not_found!", and an empty hardware address is written as six zero bytes.
TEST(NetworkIdentity, TrafficRowTakesItsAddressFromTheAddressTable) {
    const std::vector<TIpAddrRow> addresses = {
        {2, Ip("10.0.0.2")}, {2, Ip("10.0.0.99")}, {5, Ip("192.168.0.5")}};
    const TTraffic withIp = Row(2, "  eth0  ", {0xde, 0xad, 0xbe, 0xef, 0x00, 0x01}, addresses);
    EXPECT_EQ(withIp.IP, "10.0.0.2"); // the first row of the index
    EXPECT_EQ(withIp.MAC, "DE-AD-BE-EF-00-01");
    EXPECT_EQ(withIp.Description, "eth0");
    const TTraffic without = Row(7, "tun0 (virtual)", {}, addresses);
    EXPECT_EQ(without.IP, "!not_found!");
    EXPECT_EQ(without.MAC, "00-00-00-00-00-00");
}

// DottedIp writes the bytes in memory order, which matches the network order inet_addr produced,
// so the round trip returns the same text.
TEST(NetworkIdentity, DottedIpWritesTheBytesInNetworkOrder) {
    EXPECT_EQ(DottedIp(Ip("192.168.10.254")), "192.168.10.254");
}

// Virtual and link-local interfaces are skipped, which leaves eth0. FindIpForMac returns "" when
// no interface has the MAC.
TEST(NetworkIdentity, BestMacFallbackRules) {
    const std::vector<TIpAddrRow> addresses = {
        {1, Ip("127.0.0.1")}, {3, Ip("10.0.0.3")}, {8, Ip("169.254.1.8")}, {9, Ip("172.17.0.1")}};
    const std::vector<TTraffic> table = {
        Row(1, "lo (virtual)", {0, 0, 0, 0, 0, 0}, addresses),
        Row(3, "eth0", {0, 1, 2, 3, 4, 3}, addresses),
        Row(8, "eth1", {0, 1, 2, 3, 4, 8}, addresses),              // link-local
        Row(9, "docker0 (virtual)", {0, 1, 2, 3, 4, 9}, addresses), // virtual
    };
    EXPECT_EQ(ChooseBestMac(table), "00-01-02-03-04-03");
    EXPECT_EQ(FindIpForMac(table, "00-01-02-03-04-03"), "10.0.0.3");
    EXPECT_EQ(FindIpForMac(table, "FF-FF-FF-FF-FF-FF"), "");

    // An interface without an IPv4 address can still be the best one.
    const std::vector<TTraffic> noAddress = {Row(3, "eth0", {0, 1, 2, 3, 4, 3}, addresses),
                                             Row(12, "wlan0", {0, 1, 2, 3, 4, 12}, addresses)};
    // Index 12 beats 3 even though wlan0 has no address row. 12 is written in hex as 0C, and its
    // IP lookup yields "!not_found!".
    EXPECT_EQ(ChooseBestMac(noAddress), "00-01-02-03-04-0C");
    EXPECT_EQ(FindIpForMac(noAddress, ChooseBestMac(noAddress)), "!not_found!");

    const std::vector<TTraffic> loopbackOnly = {
        Row(1, "lo (virtual)", {0, 0, 0, 0, 0, 0}, addresses)};
    // With only a virtual loopback, no MAC is chosen, and the empty MAC then matches no interface.
    EXPECT_EQ(ChooseBestMac(loopbackOnly), "");
    EXPECT_EQ(FindIpForMac(loopbackOnly, ChooseBestMac(loopbackOnly)), "");
}

TEST(NetworkIdentity, ThisMachinesLoopbackIsListedAsVirtualAndNeverChosen) {
    const auto adapters = ReadAdapterList();
    ASSERT_TRUE(adapters.has_value());
    bool sawLoopback = false;
    for (const TAdapterInfo& a : *adapters) {
        if (a.IpAddress == "127.0.0.1") {
            sawLoopback = true;
            EXPECT_NE(a.Description.find("virtual"), std::string::npos) << a.Description;
        }
    }
    EXPECT_TRUE(sawLoopback);
    std::string mac, ip;
    GetMacAndIp(mac, ip);
    EXPECT_NE(ip, "127.0.0.1");
    for (const TTraffic& t : ReadTrafficTable())
        if (t.Description.rfind("lo ", 0) == 0) {
            EXPECT_EQ(t.IP, "127.0.0.1");
        }
}

} // namespace
} // namespace sirko
