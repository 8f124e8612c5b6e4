// A cap on the connections one client address holds at once, well below the
// server's whole limit: a peer that opens connections and never finishes a
// TLS handshake (or a request) then fills its own share, not every slot.
// IPv6 peers count per /64, which one host usually holds whole.
#pragma once

#include <sys/socket.h>

#include <mutex>
#include <string>
#include <unordered_map>

namespace sb {

class TrustedProxies;

class AddressCap {
public:
    void setLimit(unsigned perAddress) { m_limit = perAddress; }
    // Whether a new connection from this peer may be taken (trusted proxies
    // always may). Checked when it is accepted; counted by opened().
    bool admits(const sockaddr* peer, const TrustedProxies& proxies);
    // Counts a connection in; returns its key for closed() (empty: not counted).
    std::string opened(const sockaddr* peer, const TrustedProxies& proxies);
    void closed(const std::string& key);

private:
    unsigned m_limit = 256;
    std::mutex m_mutex;
    std::unordered_map<std::string, unsigned> m_open;
};

// The counting key of an address: IPv4 whole, IPv6 its first 64 bits; empty
// for anything else.
std::string addressKey(const sockaddr* peer);
// The peer's address as text, without its port.
std::string addressText(const sockaddr* peer);

}  // namespace sb
