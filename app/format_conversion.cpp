/*
 * Hands one wave file to the format plug-in host for decoding or encoding; only the outcome Ran
 * counts as true, and exceptions pass to the caller.
 */
#include "app/file_commands.h"

#include "app/orvando_doc.h"
#include "hosts/format_converter.h"

namespace orvando {

bool FileCommands::ConvertFile(const std::string& input, const std::string& output, bool decode) {
    FormatConverter converter(doc_.services_, doc_.progress_);
    const auto direction =
        decode ? FormatConverter::Direction::Decode : FormatConverter::Direction::Encode;
    return converter.Convert(input, output, direction) == ConvertOutcome::Ran;
}

}  // namespace orvando
