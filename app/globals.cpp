/*
 * Defines the catalog document and selected category name, both starting empty.
 */
#include "app/globals.h"

namespace app {

std::string CatalogText;
std::string CurrentCategory;

}  // namespace app
