/*
 * Turns a peer's socket address into a short binary key and counts open connections per key in one
 * table under a mutex. admits() only looks, opened() adds one and returns the key, and closed()
 * takes one off by that key. The caller therefore has to keep the key as long as the connection
 * lasts.
 */
#include "address_cap.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include "forwarded_for.h"

namespace sb {

std::string addressKey(const sockaddr* peer)
{
    if (!peer)
        return {};
    if (peer->sa_family == AF_INET) {
        const auto* in = reinterpret_cast<const sockaddr_in*>(peer);
        // The leading 4 or 6 keeps the families apart: an IPv4 key is 5 raw bytes, an IPv6 key 9.
        return std::string("4") + std::string(reinterpret_cast<const char*>(&in->sin_addr), 4);
    }
    if (peer->sa_family == AF_INET6) {
        const auto* in = reinterpret_cast<const sockaddr_in6*>(peer);
        // The IPv4 address sits in the last 4 of the 16 bytes, so a client has one key on either
        // kind of socket.
        if (IN6_IS_ADDR_V4MAPPED(&in->sin6_addr))
            return std::string("4") + std::string(reinterpret_cast<const char*>(&in->sin6_addr) + 12, 4);
        return std::string("6") + std::string(reinterpret_cast<const char*>(&in->sin6_addr), 8);
    }
    return {};
}

std::string addressText(const sockaddr* peer)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (peer && peer->sa_family == AF_INET)
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(peer)->sin_addr, text, sizeof text);
    else if (peer && peer->sa_family == AF_INET6) {
        // An IPv4 peer of a dual-stack socket is named, throttled and capped as
        // IPv4: as "::ffff:a.b.c.d" every IPv4 peer would fall in one /64.
        const in6_addr& address = reinterpret_cast<const sockaddr_in6*>(peer)->sin6_addr;
        if (IN6_IS_ADDR_V4MAPPED(&address))
            ::inet_ntop(AF_INET, address.s6_addr + 12, text, sizeof text);
        else
            ::inet_ntop(AF_INET6, &address, text, sizeof text);
    }
    return text;
}

bool AddressCap::admits(const sockaddr* peer, const TrustedProxies& proxies)
{
    const std::string key = addressKey(peer);
    // opened() makes the same test, so a peer let through here without a look at the table is not
    // counted there either.
    if (key.empty() || (!proxies.empty() && proxies.trusts(addressText(peer))))
        return true;
    std::lock_guard lock(m_mutex);
    const auto it = m_open.find(key);
    // With a limit of 256, a peer holding 255 is admitted and one holding 256 is not.
    return it == m_open.end() || it->second < m_limit;
}

std::string AddressCap::opened(const sockaddr* peer, const TrustedProxies& proxies)
{
    std::string key = addressKey(peer);
    if (key.empty() || (!proxies.empty() && proxies.trusts(addressText(peer))))
        return {};
    std::lock_guard lock(m_mutex);
    ++m_open[key];
    return key;
}

void AddressCap::closed(const std::string& key)
{
    if (key.empty())
        return;
    std::lock_guard lock(m_mutex);
    const auto it = m_open.find(key);
    // Erasing at 0 keeps the table to peers with something open; an unknown key changes nothing.
    if (it != m_open.end() && --it->second == 0)
        m_open.erase(it);
}

}  // namespace sb
