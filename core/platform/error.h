#pragma once

#include <stdexcept>
#include <string>

namespace orvando {

// An operation that fails raises one of these; its text is shown to the user as it stands.
class OrvandoError : public std::runtime_error {
public:
    explicit OrvandoError(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace orvando
