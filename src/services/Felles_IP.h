// The machine's network interfaces as the rest of the program sees them: the adapter
// list (description, hardware address, interface index, first IPv4 address) and the
// interface table with its address table (`TTraffic` rows), read on Linux from
// getifaddrs and /sys/class/net. Interfaces that live under /sys/devices/virtual/net
// (loopback, bridges, veth, tun, docker) carry the word "virtual" in their
// description, because the selection rules skip virtual adapters by that word.
// The selection functions take the tables as input so that they can be tested with
// made-up machines; the Get... functions read the system and never raise.
#pragma once

#include "core/DateTime.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sirko {

// One entry of the adapter list.
struct TAdapterInfo {
    std::string Description;
    std::array<uint8_t, 6> Address{};
    int Index = 0;
    std::string IpAddress = "0.0.0.0"; // first IPv4 address; "0.0.0.0" when it has none
};

// One row of the interface table, as read from the system.
struct TInterfaceRow {
    int Index = 0;
    std::string Description;
    std::vector<uint8_t> PhysAddr; // empty when the interface has no hardware address
    uint64_t InOctets = 0;
    uint64_t OutOctets = 0;
    uint64_t Speed = 0; // bits per second
};

// One row of the address table: an IPv4 address (network byte order) of an interface.
struct TIpAddrRow {
    int Index = 0;
    uint32_t Addr = 0;
};

inline constexpr std::string_view kIpNotFound = "!not_found!";

// One interface with the IPv4 address the address table gives for it.
class TTraffic {
public:
    TTraffic(const TInterfaceRow& row, const std::vector<TIpAddrRow>& addresses);

    std::string IP;  // dotted address, or "!not_found!"
    std::string MAC; // "AA-BB-CC-DD-EE-FF"; "00-00-00-00-00-00" without a hardware address
    int InterfaceIndex = 0;
    std::string Description;
    uint64_t InOctets = 0;
    uint64_t OutOctets = 0;
    uint64_t Speed = 0;
    TDateTime ReadTime = 0;
};

// The four bytes of an address in network byte order, first to last, in decimal.
std::string DottedIp(uint32_t addrNetworkOrder);
// Two upper-case hexadecimal digits per byte joined by "-".
std::string MacText(const uint8_t* bytes, size_t length);

// The system's tables. The adapter list is nullopt when it cannot be had.
std::optional<std::vector<TAdapterInfo>> ReadAdapterList();
std::vector<TInterfaceRow> ReadInterfaceTable();
std::vector<TIpAddrRow> ReadIpAddrTable();
std::vector<TTraffic> ReadTrafficTable();

// Selection over a given interface table.
std::string ChooseBestMac(const std::vector<TTraffic>& table);
std::string FindIpForMac(const std::vector<TTraffic>& table, std::string_view mac);

// The same over the machine's own table; empty when nothing qualifies.
std::string GetBestMac();
std::string GetIpForMac(std::string_view mac);

} // namespace sirko
