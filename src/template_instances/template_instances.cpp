#include "template_instances/template_instances.h"

// The one instantiation of every member function of the templates that template_instances.h declares.
template class nlohmann::basic_json<>;
template class std::basic_string<char>;
template class std::vector<std::string>;
template class std::vector<nlohmann::json>;
template class std::map<std::string, nlohmann::json, std::less<>>;
