#include "app/orvando_doc.h"
#include "core/platform/error.h"

namespace orvando {

bool HasExtension(const std::string& path, const std::string& extension) {
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = path.substr(dot);
    for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext == extension;
}

bool COrvandoDoc::ConvertFile(const std::string&, const std::string&, bool) {
    throw OrvandoError("変換できません。");
}

}  // namespace orvando
