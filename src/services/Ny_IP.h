// The machine's chosen adapter: of the adapters with a real IPv4 address (not
// loopback, not unconfigured, not link-local, not virtual) the one with the highest
// interface index, optionally only among addresses that begin with a prefix. Event
// messages and the posting file carry its address; when no adapter qualifies they
// fall back to GetIpForMac(GetBestMac()) of Felles_IP.
#pragma once

#include "Felles_IP.h"

#include <string>
#include <string_view>
#include <vector>

namespace sirko {

// Selection over a given adapter list; an empty prefix means no prefix filter.
bool ChooseMacAndIp(const std::vector<TAdapterInfo>& adapters, std::string& mac, std::string& ip,
                    std::string_view prefix = {});

// The same over the machine's adapter list; false (and empty outputs) when the list
// cannot be had or nothing qualifies.
bool GetMacAndIp(std::string& mac, std::string& ip, std::string_view prefix = {});

// The address for messages and files: GetMacAndIp, else GetIpForMac(GetBestMac()).
std::string ChosenIpAddress();

} // namespace sirko
