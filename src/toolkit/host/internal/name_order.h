#pragma once

#ifndef ORVINDEL_TOOLKIT_INTERNAL
#error "an internal header of the toolkit: features use the public headers"
#endif

// The order in which the folder and file lists show names.

#include <string>
#include <vector>

namespace toolkit {

// As the desktop's file managers sort: by the locale's collation with case ignored and runs of
// digits by their value (img2 before img10). Names that collate equal keep an order by their
// bytes, so a folder read twice lists the same way.
void SortNames(std::vector<std::string>& names);

}  // namespace toolkit
