// Adapter selection by the program's fixed rules (see Ny_IP.h). The highest interface
// index wins because on the store PCs the real adapter is the one added last.
#include "Ny_IP.h"

#include "core/Text.h"

#include <cstdio>

namespace sirko {

// Every filter below skips the adapter with continue, so only an adapter that passes all of them
// can raise best and replace the chosen MAC and IP.
bool ChooseMacAndIp(const std::vector<TAdapterInfo>& adapters, std::string& mac, std::string& ip,
                    std::string_view prefix) {
    // The outputs are cleared first, so a false return leaves both empty.
    mac.clear();
    ip.clear();
    int best = -1;
    bool found = false;
    for (const TAdapterInfo& a : adapters) {
        const std::string address = Trim(a.IpAddress);
        if (address == "0.0.0.0" || address == "127.0.0.1") continue;
        if (UpperCase(Trim(a.Description)).find("VIRTUAL") != std::string::npos) continue;
        if (address.find('!') != std::string::npos) continue;
        if (!prefix.empty() && address.rfind(prefix, 0) != 0) continue;
        // An index equal to the best one is skipped too, so on a tie the adapter earlier in the
        // list wins.
        if (a.Index <= best) continue;
        if (address.rfind("169.254", 0) == 0) continue;
        best = a.Index;
        // Six two-digit hex bytes and five dashes make 17 characters, plus the terminator.
        char text[18];
        std::snprintf(text, sizeof text, "%2.2X-%2.2X-%2.2X-%2.2X-%2.2X-%2.2X", a.Address[0],
                      a.Address[1], a.Address[2], a.Address[3], a.Address[4], a.Address[5]);
        mac = text;
        ip = address;
        found = true;
    }
    return found;
}

bool GetMacAndIp(std::string& mac, std::string& ip, std::string_view prefix) {
    mac.clear();
    ip.clear();
    const auto adapters = ReadAdapterList();
    if (!adapters) return false;
    return ChooseMacAndIp(*adapters, mac, ip, prefix);
}

std::string ChosenIpAddress() {
    std::string mac, ip;
    if (GetMacAndIp(mac, ip)) return ip;
    // Reached when no adapter qualifies or the list cannot be read.
    return GetIpForMac(GetBestMac());
}

} // namespace sirko
