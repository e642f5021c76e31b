// Writing the parameter table of a change file, which control/parameters.h describes and reads.
#pragma once

#include <string>
#include <vector>

namespace server {

// Each setting is SECTION.KEY=VALUE. Sections and keys are put in upper case, as the agent asks for
// them. No settings give no table. Throws for a setting that is malformed or too long, for a key
// that is given twice, in any case, and for a key that names a program but holds no name.
std::string parameter_table(const std::vector<std::string>& settings);

}  // namespace server
