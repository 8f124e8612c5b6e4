// Each family of endpoints registers its routes here.
#pragma once

#include "api.h"

namespace sb {

void addAuthRoutes(Router& router);
void addBookRoutes(Router& router);
void addCatalogRoutes(Router& router);  // categories, authors, publishers
void addUserRoutes(Router& router);  // users and roles
void addLendRoutes(Router& router);

}  // namespace sb
