#pragma once

#include <cstdint>
#include <string>

namespace orvando {

// One knob of an effect: its name and the code that fixes its range and display.
struct ParamDescriptor {
    std::string name;
    uint32_t type = 0;
};

}  // namespace orvando
