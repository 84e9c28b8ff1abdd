#pragma once
// KVXConfig: holds the ad module's version text. Nothing reads it but people.

#include "engine/core/behaviour.h"

#include <string>

namespace Assets::BuildTools {

class KVXConfig : public ff::Behaviour {
public:
    static std::string Version;  // "Version-2.8.0"
};

}  // namespace Assets::BuildTools
