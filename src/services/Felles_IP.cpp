// Linux sources of the interface tables: getifaddrs for the IPv4 addresses and the
// hardware addresses, /sys/class/net for counters, speed and whether an interface is
// virtual. Every read fails softly: a missing file gives 0 or an empty value, a
// failing getifaddrs an empty table (or no adapter list).
#include "Felles_IP.h"

#include "core/Text.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>

namespace sirko {

namespace {

const std::filesystem::path kSysClassNet = "/sys/class/net";
const std::filesystem::path kSysVirtualNet = "/sys/devices/virtual/net";

uint64_t ReadSysNumber(const std::string& name, const char* file) {
    std::ifstream in(kSysClassNet / name / file);
    long long value = 0;
    if (!(in >> value) || value < 0) return 0; // speed is -1 for links without carrier
    return static_cast<uint64_t>(value);
}

// The " (virtual)" suffix is what ChooseBestMac looks for, case-insensitively. The error_code
// overload keeps a failing existence check from throwing, and the plain name is returned instead.
std::string InterfaceDescription(const std::string& name) {
    std::error_code ec;
    if (std::filesystem::exists(kSysVirtualNet / name, ec)) return name + " (virtual)";
    return name;
}

// Hardware address from sysfs ("aa:bb:..."); empty when the interface has none.
std::vector<uint8_t> ReadPhysAddr(const std::string& name) {
    std::vector<uint8_t> bytes;
    // An interface without a hardware address (addr_len 0, or unreadable) returns empty before the
    // address file is read.
    if (ReadSysNumber(name, "addr_len") == 0) return bytes;
    std::ifstream in(kSysClassNet / name / "address");
    std::string text;
    if (!std::getline(in, text)) return bytes;
    // Each colon-separated part is read as at most two hex digits, so "aa:bb:cc:dd:ee:ff" gives
    // six bytes 0xAA to 0xFF. A single part that is not hex discards the whole address rather than
    // returning part of it.
    for (const std::string& part : SplitString(Trim(text), ':')) {
        unsigned value = 0;
        if (std::sscanf(part.c_str(), "%2x", &value) != 1) return {};
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

// Owns the getifaddrs list and frees it once on destruction; copying is disabled so the list is
// never freed twice. After a failure, list is null and loops over it do nothing.
struct TIfAddrs {
    ifaddrs* list = nullptr;
    TIfAddrs() {
        if (getifaddrs(&list) != 0) list = nullptr;
    }
    ~TIfAddrs() {
        if (list) freeifaddrs(list);
    }
    TIfAddrs(const TIfAddrs&) = delete;
    TIfAddrs& operator=(const TIfAddrs&) = delete;
};

} // namespace

std::string DottedIp(uint32_t addrNetworkOrder) {
    const auto* b = reinterpret_cast<const uint8_t*>(&addrNetworkOrder);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
           std::to_string(b[3]);
}

// The buffer holds two hex digits plus the terminator. For example, bytes {0x00, 0x1A, 0x2B} give
// "00-1A-2B". Zero length always gives the six-group zero text, whatever the expected address
// size.
std::string MacText(const uint8_t* bytes, size_t length) {
    if (length == 0) return "00-00-00-00-00-00";
    std::string text;
    char part[4];
    for (size_t i = 0; i < length; ++i) {
        std::snprintf(part, sizeof part, "%2.2X", bytes[i]);
        if (i > 0) text += '-';
        text += part;
    }
    return text;
}

TTraffic::TTraffic(const TInterfaceRow& row, const std::vector<TIpAddrRow>& addresses)
    : IP(kIpNotFound), MAC(MacText(row.PhysAddr.data(), row.PhysAddr.size())),
      InterfaceIndex(row.Index), Description(Trim(row.Description)), InOctets(row.InOctets),
      OutOctets(row.OutOctets), Speed(row.Speed), ReadTime(Now()) {
    // The first address row with a matching index wins, so an interface with several IPv4
    // addresses shows the one listed first. An interface with none keeps kIpNotFound.
    for (const TIpAddrRow& a : addresses) {
        if (a.Index == row.Index) {
            IP = DottedIp(a.Addr);
            break;
        }
    }
}

// getifaddrs yields one entry per address family and address of each interface. The map merges
// them into one adapter per interface index, returned in ascending index order.
std::optional<std::vector<TAdapterInfo>> ReadAdapterList() {
    TIfAddrs ifs;
    if (!ifs.list) return std::nullopt;
    std::map<int, TAdapterInfo> byIndex; // ordered by interface index
    for (ifaddrs* a = ifs.list; a; a = a->ifa_next) {
        if (!a->ifa_addr || !a->ifa_name) continue;
        const int index = static_cast<int>(if_nametoindex(a->ifa_name));
        // An index of 0 means the name no longer resolves to an interface, for example after it
        // has been removed since the list was read.
        if (index == 0) continue;
        auto [it, added] = byIndex.try_emplace(index);
        TAdapterInfo& info = it->second;
        // Description and hardware address are filled only on the interface's first entry. Address
        // keeps at most six bytes, and shorter addresses leave the remaining bytes zero.
        if (added) {
            info.Index = index;
            info.Description = InterfaceDescription(a->ifa_name);
            std::vector<uint8_t> mac = ReadPhysAddr(a->ifa_name);
            for (size_t i = 0; i < mac.size() && i < info.Address.size(); ++i)
                info.Address[i] = mac[i];
        }
        if (a->ifa_addr->sa_family == AF_INET && info.IpAddress == "0.0.0.0") {
            const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
            info.IpAddress = DottedIp(in->sin_addr.s_addr);
        }
    }
    std::vector<TAdapterInfo> adapters;
    for (auto& [index, info] : byIndex)
        adapters.push_back(std::move(info));
    return adapters;
}

std::vector<TInterfaceRow> ReadInterfaceTable() {
    std::vector<TInterfaceRow> rows;
    struct if_nameindex* names = ::if_nameindex();
    if (!names) return rows;
    // The if_nameindex array ends with an entry whose index is 0. It is released only after all
    // names have been used.
    for (struct if_nameindex* n = names; n->if_index != 0 && n->if_name; ++n) {
        TInterfaceRow row;
        row.Index = static_cast<int>(n->if_index);
        row.Description = InterfaceDescription(n->if_name);
        row.PhysAddr = ReadPhysAddr(n->if_name);
        row.InOctets = ReadSysNumber(n->if_name, "statistics/rx_bytes");
        row.OutOctets = ReadSysNumber(n->if_name, "statistics/tx_bytes");
        // For example, 1000 Mbit/s becomes 1,000,000,000 bit/s. A link without carrier reads 0.
        row.Speed = ReadSysNumber(n->if_name, "speed") * 1000000; // sysfs gives Mbit/s
        rows.push_back(std::move(row));
    }
    if_freenameindex(names);
    return rows;
}

// Gives one row per IPv4 address. A failed getifaddrs gives an empty table, because the loop
// starts from a null list.
std::vector<TIpAddrRow> ReadIpAddrTable() {
    std::vector<TIpAddrRow> rows;
    TIfAddrs ifs;
    for (ifaddrs* a = ifs.list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_name) continue;
        const int index = static_cast<int>(if_nametoindex(a->ifa_name));
        if (index == 0) continue;
        rows.push_back({index, reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr});
    }
    return rows;
}

std::vector<TTraffic> ReadTrafficTable() {
    // Addresses and interfaces come from two separate reads of the system, so an interface that
    // appears in between may get no address.
    const std::vector<TIpAddrRow> addresses = ReadIpAddrTable();
    std::vector<TTraffic> table;
    for (const TInterfaceRow& row : ReadInterfaceTable())
        table.emplace_back(row, addresses);
    return table;
}

std::string ChooseBestMac(const std::vector<TTraffic>& table) {
    std::string result;
    int best = -1;
    for (const TTraffic& t : table) {
        if (t.IP == "0.0.0.0" || t.IP == "127.0.0.1") continue;
        if (UpperCase(t.Description).find("VIRTUAL") != std::string::npos) continue;
        if (t.InterfaceIndex <= best) continue;
        if (t.IP.rfind("169.254", 0) == 0) continue;
        result = t.MAC;
        best = t.InterfaceIndex;
    }
    return result;
}

// The match is an exact string comparison, so mac must be in MacText's upper-case, dash-separated
// form. The first match wins, and a matched interface without an IPv4 address returns
// "!not_found!".
std::string FindIpForMac(const std::vector<TTraffic>& table, std::string_view mac) {
    for (const TTraffic& t : table) {
        if (t.MAC == mac) return t.IP;
    }
    return {};
}

// Each call reads the system's tables afresh; nothing is cached.
std::string GetBestMac() {
    return ChooseBestMac(ReadTrafficTable());
}

std::string GetIpForMac(std::string_view mac) {
    return FindIpForMac(ReadTrafficTable(), mac);
}

} // namespace sirko
