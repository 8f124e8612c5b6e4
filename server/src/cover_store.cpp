/*
 * Keeps cover pictures either as files in a folder or as rows of the covers table, as m_inDatabase
 * decides for each call. Writing and removing use the caller's connection, so in the database they
 * belong to whatever transaction it has open; reading opens a connection of its own, and only when
 * the covers are in the database.
 */
#include "cover_store.h"

#include <fstream>
#include <iterator>

#include "crypto.h"
#include "images.h"

namespace sb {

namespace {
// bytea's text form: "\x" and two hex digits a byte.
std::string byteaText(std::string_view bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text = "\\x";
    text.reserve(2 + 2 * bytes.size());
    for (const char c : bytes) {
        // Without the cast, a char of 0x80 or more could be negative and index outside the digits.
        const auto byte = static_cast<unsigned char>(c);
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::string fromByteaText(std::string_view text)
{
    // Setting bit 0x20 makes letters lower case, so 'C' and 'c' both give 12. Only hex digits may
    // be passed.
    const auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::string bytes;
    // Text without the "\x" prefix gives an empty string, and a last digit without a partner is
    // dropped.
    if (text.size() < 2 || text.substr(0, 2) != "\\x")
        return bytes;
    bytes.reserve((text.size() - 2) / 2);
    for (std::size_t i = 2; i + 1 < text.size(); i += 2)
        bytes += static_cast<char>(value(text[i]) * 16 + value(text[i + 1]));
    return bytes;
}
}  // namespace

std::string CoverStore::put(Connection& db, std::string_view bytes, const std::string& extension) const
{
    if (!m_inDatabase)
        return storeCover(m_folder, bytes, extension);
    const std::string name = randomHex(16) + "." + extension;
    db.prepare("INSERT INTO covers (name, bytes) VALUES (?, ?)").bindAll(name, byteaText(bytes)).run();
    return name;
}

void CoverStore::remove(Connection& db, const std::string& name) const
{
    if (!m_inDatabase) {
        removeCover(m_folder, name);
        return;
    }
    db.prepare("DELETE FROM covers WHERE name = ?").bindAll(name).run();
}

std::optional<std::string> CoverStore::read(Database& database, const std::string& name) const
{
    if (!m_inDatabase) {
        std::ifstream in(m_folder / name, std::ios::binary);
        // A file that cannot be opened is reported just as a missing row is below.
        if (!in)
            return std::nullopt;
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    auto db = database.connect();
    auto st = db->prepare("SELECT bytes FROM covers WHERE name = ?");
    st.bindAll(name);
    if (!st.step())
        return std::nullopt;
    return fromByteaText(st.text(0));
}

}  // namespace sb
