#include "app/orvando_doc.h"
#include "hosts/format_converter.h"

namespace orvando {

bool COrvandoDoc::ConvertFile(const std::string& input, const std::string& output, bool decode) {
    FormatConverter converter(services_, progress_);
    const auto direction =
        decode ? FormatConverter::Direction::Decode : FormatConverter::Direction::Encode;
    return converter.Convert(input, output, direction) == ConvertOutcome::Ran;
}

}  // namespace orvando
