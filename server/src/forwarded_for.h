// Who the client is behind reverse proxies. A proxy appends the address it was
// reached from to X-Forwarded-For; anything to the left of that may be made up
// by the client. So the header is believed only from peers named as trusted
// proxies, and read from the right: the first address that is not a trusted
// proxy is the client. Without trusted proxies the peer is the client, and the
// header is ignored.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

// An IPv4 or IPv6 address, or a range of them ("10.0.0.0/8", "fd00::/8").
struct AddressRange {
    int family = 0;  // AF_INET or AF_INET6
    std::array<std::uint8_t, 16> bytes{};
    int bits = 0;

    static std::optional<AddressRange> parse(std::string_view text);
    bool contains(const AddressRange& address) const;
};

class TrustedProxies {
public:
    TrustedProxies() = default;
    // Each text must parse (AddressRange::parse); the options check them.
    explicit TrustedProxies(const std::vector<std::string>& ranges);
    bool empty() const { return m_ranges.empty(); }
    // Whether the address (as text) is one of the trusted proxies.
    bool trusts(std::string_view address) const;
    // The client's address: `peer` itself unless it is trusted, else the
    // right-most address of `forwardedFor` that is not trusted (in its plain
    // text form). An entry that is no address ends the walk at the hop after it.
    std::string client(const std::string& peer, std::string_view forwardedFor) const;

private:
    bool trusts(const AddressRange& address) const;
    std::vector<AddressRange> m_ranges;
};

}  // namespace sb
