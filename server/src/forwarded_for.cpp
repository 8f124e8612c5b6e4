/*
 * Finds a request's client address by comparing addresses in binary form. AddressRange::parse
 * turns text into a family, bytes and a prefix length, and contains compares that many leading
 * bits. TrustedProxies keeps the parsed ranges and walks the forwarded list with them, giving each
 * accepted hop back as text through textOf. A single address is simply a range with the full
 * prefix, so both share one type.
 */
#include "forwarded_for.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace sb {

namespace {

// Strips blanks and tabs only. The result is a view into the caller's text and lives no longer
// than that.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string textOf(const AddressRange& address)
{
    char text[INET6_ADDRSTRLEN] = {};
    ::inet_ntop(address.family, address.bytes.data(), text, sizeof text);
    return text;
}

}  // namespace

std::optional<AddressRange> AddressRange::parse(std::string_view text)
{
    text = trimmed(text);
    std::string_view bitsText;
    if (const auto slash = text.find('/'); slash != std::string_view::npos) {
        bitsText = text.substr(slash + 1);
        text = text.substr(0, slash);
        // A slash with nothing after it is refused instead of being read as a single address.
        if (bitsText.empty())
            return std::nullopt;
    }
    if (text.empty() || text.size() >= INET6_ADDRSTRLEN)
        return std::nullopt;
    // inet_pton needs a terminated string, which a view does not promise.
    const std::string address(text);
    AddressRange range;
    if (::inet_pton(AF_INET, address.c_str(), range.bytes.data()) == 1) {
        range.family = AF_INET;
        range.bits = 32;
    } else if (::inet_pton(AF_INET6, address.c_str(), range.bytes.data()) == 1) {
        range.family = AF_INET6;
        range.bits = 128;
        // An IPv4 peer of a dual-stack socket (::ffff:a.b.c.d) is that IPv4 address.
        static constexpr std::uint8_t mapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        // Only a text without a prefix is converted. With one, the bits count on the 128-bit scale
        // and would not fit a 32-bit address.
        if (bitsText.empty() && std::memcmp(range.bytes.data(), mapped, sizeof mapped) == 0) {
            std::memmove(range.bytes.data(), range.bytes.data() + 12, 4);
            std::fill(range.bytes.begin() + 4, range.bytes.end(), 0);
            range.family = AF_INET;
            range.bits = 32;
        }
    } else {
        return std::nullopt;
    }
    if (!bitsText.empty()) {
        int bits = -1;
        const auto [end, ec] = std::from_chars(bitsText.data(), bitsText.data() + bitsText.size(), bits);
        // The whole text must be a number within the family's width: "8x" is refused, and so is
        // "33" for IPv4.
        if (ec != std::errc() || end != bitsText.data() + bitsText.size() || bits < 0 || bits > range.bits)
            return std::nullopt;
        range.bits = bits;
    }
    return range;
}

// Whole bytes are compared first, then the bits left over. For /12, one byte must be equal and the
// mask is 0xF0, so a second byte of 0x1F matches 0x10 but 0x20 does not. A /0 range takes in its
// whole family.
bool AddressRange::contains(const AddressRange& address) const
{
    if (address.family != family)
        return false;
    const int whole = bits / 8;
    if (std::memcmp(bytes.data(), address.bytes.data(), static_cast<std::size_t>(whole)) != 0)
        return false;
    const int rest = bits % 8;
    // This return also keeps a full prefix from reading one byte past the address: 128 bits make
    // whole 16.
    if (rest == 0)
        return true;
    const auto mask = static_cast<std::uint8_t>(0xFF << (8 - rest));
    return (bytes[static_cast<std::size_t>(whole)] & mask) == (address.bytes[static_cast<std::size_t>(whole)] & mask);
}

TrustedProxies::TrustedProxies(const std::vector<std::string>& ranges)
{
    // A text that does not parse is skipped without notice.
    for (const auto& text : ranges)
        if (auto range = AddressRange::parse(text))
            m_ranges.push_back(*range);
}

bool TrustedProxies::trusts(const AddressRange& address) const
{
    for (const auto& range : m_ranges)
        if (range.contains(address))
            return true;
    return false;
}

bool TrustedProxies::trusts(std::string_view address) const
{
    const auto parsed = AddressRange::parse(address);
    // The full prefix is required, so a text that names a wider range does not pass as an address.
    return parsed && parsed->bits == (parsed->family == AF_INET ? 32 : 128) && trusts(*parsed);
}

// For the list "A, B, P" from a trusted peer, with P trusted and B not, P is passed over and B is
// returned; A is never read.
std::string TrustedProxies::client(const std::string& peer, std::string_view forwardedFor) const
{
    if (m_ranges.empty() || !trusts(peer))
        return peer;
    std::string nearest = peer;  // the hop that handed the request on
    while (!forwardedFor.empty()) {
        const auto comma = forwardedFor.rfind(',');
        const std::string_view entry
            = trimmed(comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1));
        // Without a comma this was the last entry, and the empty rest ends the loop.
        forwardedFor = comma == std::string_view::npos ? std::string_view() : forwardedFor.substr(0, comma);
        const auto address = AddressRange::parse(entry);
        // parse would accept a range, but a hop has to be one address, so an entry with a slash
        // ends the walk as well.
        if (!address || entry.find('/') != std::string_view::npos)
            return nearest;
        nearest = textOf(*address);
        if (!trusts(*address))
            return nearest;
    }
    return nearest;  // every hop is a trusted proxy: the first of them
}

}  // namespace sb
