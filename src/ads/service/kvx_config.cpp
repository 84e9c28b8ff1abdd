/*
 * Gives the static version text its one definition and starting value.
 */
#include "ads/service/kvx_config.h"

namespace Assets::BuildTools {

std::string KVXConfig::Version = "Version-2.8.0";

}  // namespace Assets::BuildTools
