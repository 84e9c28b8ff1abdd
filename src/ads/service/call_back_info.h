#pragma once
// CallBackInfo: the JSON record an SDK event carries, e.g.
// {"type":"40","param":"3","msg":""}.

#include <optional>
#include <string>

namespace ads {

struct CallBackInfo {
    std::string type;   // "40" reward video, "60" native banner or patch, "61" native interstitial
    std::string param;  // slot number as decimal text
    std::string msg;    // free text from the SDK; not read

    // Maps the members "type", "param" and "msg" onto a record by name; absent
    // members stay empty, other members are ignored, and a number is taken as
    // its decimal text. nullopt when the text is not a JSON object.
    static std::optional<CallBackInfo> parse(const std::string& json_text);
};

}  // namespace ads
