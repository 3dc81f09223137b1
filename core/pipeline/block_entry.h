#pragma once

namespace orvando {

// The block entry point (BlockEffect, BlockAnalyzer) of an effect or analyser, or null for
// one that has none. A plug-in compiled without run-time type information has none to look
// at, and dynamic_cast would follow a null pointer there: in the Itanium C++ ABI, which the
// plug-in interface already relies on for its virtual slots, an object's type information is
// the pointer just before its first virtual slot, null without it. Such a plug-in gets the
// per-frame calls.
template <class Block, class Base>
Block* BlockEntry(Base& object) {
    const auto* const* slots = *reinterpret_cast<const void* const* const*>(&object);
    if (slots[-1] == nullptr) return nullptr;
    return dynamic_cast<Block*>(&object);
}

}  // namespace orvando
