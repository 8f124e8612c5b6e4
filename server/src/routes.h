// Each family of endpoints registers its routes here.
#pragma once

#include "api.h"

namespace sb {

void addAuthRoutes(Router& router);
void addBookRoutes(Router& router);
void addCatalogRoutes(Router& router);  // categories, authors, publishers
void addUserRoutes(Router& router);  // users and roles
void addLendRoutes(Router& router);
void addCopyRoutes(Router& router);
void addCopySearchRoutes(Router& router);
void addDeskRoutes(Router& router);  // lookup, check-out, check-in, renew
void addPolicyRoutes(Router& router);  // loan rules and the capabilities
void addHoldRoutes(Router& router);  // holds and the notices
void addBackupRoutes(Router& router);  // the whole library as a download
void addStatsRoutes(Router& router);  // the dashboard's figures
void addImportRoutes(Router& router);  // batches of rows from a spreadsheet

}  // namespace sb
