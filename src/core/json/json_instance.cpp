#include "core/json/json_instance.h"

// The one instantiation of every member function of nlohmann::json that json_instance.h declares.
template class nlohmann::basic_json<>;
