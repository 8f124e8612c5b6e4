#pragma once

#include "core/service/service_settings.h"
#include "ui/widgets/custom_field/custom_search_field.h"

// The item loaders of the administration selects. Each asks the service for the
// first page of the whole list (PageSize::whole records) whenever the select opens (the search text is
// not sent) and offers one item text per record, in the service's order.
namespace ItemLoaders {

ItemLoader authors(const ServiceSettings& settings);
ItemLoader categories(const ServiceSettings& settings);
ItemLoader publishers(const ServiceSettings& settings);
// Role names, user names and book titles are capitalised ("1. Admin").
ItemLoader roles(const ServiceSettings& settings);
ItemLoader users(const ServiceSettings& settings);
ItemLoader books(const ServiceSettings& settings);
// "Yes" and "No".
ItemLoader yesNo();

}  // namespace ItemLoaders
