#include "slug.h"

namespace sb {

std::string slugify(const std::string& text, const std::string& fallback)
{
    std::string slug;
    bool pendingHyphen = false;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) {
            if (pendingHyphen && !slug.empty())
                slug += '-';
            pendingHyphen = false;
            slug += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        } else if (c < 0x80) {
            pendingHyphen = true;  // other ASCII separates words; bytes of other scripts are dropped
        }
        if (slug.size() >= 80)
            break;
    }
    return slug.empty() ? fallback : slug;
}

std::string uniqueSlug(Connection& db, const std::string& table, const std::string& base, std::int64_t exceptId)
{
    auto taken = [&](const std::string& candidate) {
        auto st = db.prepare("SELECT 1 FROM " + table + " WHERE slug = ? AND id <> ?");
        st.bindAll(candidate, exceptId);
        return st.step();
    };
    if (!taken(base))
        return base;
    for (int suffix = 2;; ++suffix) {
        const std::string candidate = base + "-" + std::to_string(suffix);
        if (!taken(candidate))
            return candidate;
    }
}

}  // namespace sb
