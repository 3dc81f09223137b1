#pragma once

// What a built 64-bit ELF shared library shows the loader: the symbols it exports and the
// libraries it needs, read from its file.

#include <elf.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/support/test_env.h"

namespace orvando::test {

namespace elf_detail {

struct ElfFile {
    explicit ElfFile(const std::string& path) : bytes(ReadAll(path)) {
        if (bytes.size() >= sizeof header) std::memcpy(&header, bytes.data(), sizeof header);
    }
    size_t Sections() const { return bytes.size() >= sizeof header ? header.e_shnum : 0; }
    // Section `index`; an empty one when it lies outside the file.
    Elf64_Shdr Section(size_t index) const {
        Elf64_Shdr s{};
        const size_t at = header.e_shoff + index * header.e_shentsize;
        if (at + sizeof s <= bytes.size()) std::memcpy(&s, bytes.data() + at, sizeof s);
        return s;
    }
    // Each entry of type T of every section of `type`, passed with that section's string
    // table to `each`.
    template <typename T, typename F>
    void Entries(uint32_t type, F each) const {
        for (size_t i = 0; i < Sections(); ++i) {
            const Elf64_Shdr section = Section(i);
            if (section.sh_type != type) continue;
            const Elf64_Shdr strings = Section(section.sh_link);
            for (size_t at = section.sh_offset;
                 at + sizeof(T) <= section.sh_offset + section.sh_size &&
                 at + sizeof(T) <= bytes.size();
                 at += sizeof(T)) {
                T entry;
                std::memcpy(&entry, bytes.data() + at, sizeof entry);
                each(entry, strings);
            }
        }
    }
    std::string String(const Elf64_Shdr& strings, size_t offset) const {
        const size_t at = strings.sh_offset + offset;
        return at < bytes.size() ? std::string(bytes.c_str() + at) : std::string();
    }

    std::string bytes;
    Elf64_Ehdr header{};
};

}  // namespace elf_detail

// The symbols the library defines in its dynamic symbol table.
inline std::set<std::string> DynamicExports(const std::string& path) {
    const elf_detail::ElfFile elf(path);
    std::set<std::string> names;
    elf.Entries<Elf64_Sym>(SHT_DYNSYM, [&](const Elf64_Sym& sym, const Elf64_Shdr& strings) {
        const int binding = ELF64_ST_BIND(sym.st_info);
        if (sym.st_shndx != SHN_UNDEF &&
            (binding == STB_GLOBAL || binding == STB_WEAK || binding == STB_GNU_UNIQUE))
            names.insert(elf.String(strings, sym.st_name));
    });
    return names;
}

// The libraries the library names as needed (DT_NEEDED), e.g. "libc.so.6".
inline std::set<std::string> NeededLibraries(const std::string& path) {
    const elf_detail::ElfFile elf(path);
    std::set<std::string> names;
    elf.Entries<Elf64_Dyn>(SHT_DYNAMIC, [&](const Elf64_Dyn& entry, const Elf64_Shdr& strings) {
        if (entry.d_tag == DT_NEEDED) names.insert(elf.String(strings, entry.d_un.d_val));
    });
    return names;
}

}  // namespace orvando::test
