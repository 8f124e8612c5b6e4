#pragma once

#include "core/service/service_settings.h"
#include "ui/widgets/custom_field/custom_search_field.h"

// The item loaders of the administration selects, one item text per record in the
// service's order. Without a text they ask for the first page of the whole list
// (PageSize::whole records); with the text typed in the select's menu they ask the
// service's search for it, so every record can be found however many there are
// (the selects are made with `searchesService`). Roles and "Yes"/"No" are few: their
// loaders ignore the text and the menu narrows them.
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
