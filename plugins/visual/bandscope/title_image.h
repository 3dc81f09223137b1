#pragma once

#include <array>
#include <cstdint>

namespace orvando {

// The analyser's title picture, 171 × 31 pixels: "SPECTRUM ANALYZER" in a small bitmap font
// of our own drawn at twice its size, amber fading to orange, between two blue rules at the top
// and bottom rows. White is the transparent colour; built at compile time.
inline constexpr int32_t kTitleWidth = 171;
inline constexpr int32_t kTitleHeight = 31;
inline constexpr uint32_t kTitleTransparent = 0xFFFFFF;

namespace title {

inline constexpr int kGlyphRows = 7;
inline constexpr int kScale = 2;
inline constexpr int kLetterGap = 2;
inline constexpr int kWordGap = 8;
inline constexpr uint32_t kRule = 0x3060FF;

struct Glyph {
    char letter;
    const char* rows[kGlyphRows];  // '#' is ink; every row of a glyph is equally long
};

inline constexpr Glyph kGlyphs[] = {
    {'A', {".##.", "#..#", "#..#", "####", "#..#", "#..#", "#..#"}},
    {'C', {".###", "#...", "#...", "#...", "#...", "#...", ".###"}},
    {'E', {"####", "#...", "#...", "###.", "#...", "#...", "####"}},
    {'L', {"#...", "#...", "#...", "#...", "#...", "#...", "####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#..#", "##.#", "##.#", "#.##", "#.##", "#..#", "#..#"}},
    {'P', {"###.", "#..#", "#..#", "###.", "#...", "#...", "#..."}},
    {'R', {"###.", "#..#", "#..#", "###.", "#.#.", "#..#", "#..#"}},
    {'S', {".###", "#...", "#...", ".##.", "...#", "...#", "###."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#..#", "#..#", "#..#", "#..#", "#..#", "#..#", ".##."}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"####", "...#", "..#.", ".#..", "#...", "#...", "####"}},
};

inline constexpr char kText[] = "SPECTRUM ANALYZER";

constexpr const Glyph& GlyphOf(char letter) {
    for (const Glyph& glyph : kGlyphs)
        if (glyph.letter == letter) return glyph;
    throw "a letter without a glyph";  // not a constant expression: the build stops
}

constexpr int Columns(const char* row) {
    int n = 0;
    while (row[n])
        ++n;
    return n;
}

// The width of the text in pixels.
constexpr int TextWidth() {
    int width = 0;
    for (int i = 0; kText[i]; ++i) {
        if (i > 0) width += kText[i] == ' ' || kText[i - 1] == ' ' ? kWordGap / 2 : kLetterGap;
        if (kText[i] != ' ') width += Columns(GlyphOf(kText[i]).rows[0]) * kScale;
    }
    return width;
}

// Amber at the top of the letters to orange at their foot.
constexpr uint32_t InkAt(int row) {
    const int green = 0xD0 - row * (0xD0 - 0x70) / (kGlyphRows * kScale - 1);
    return 0xFF0000u | static_cast<uint32_t>(green) << 8 | 0x20u;
}

constexpr std::array<uint32_t, kTitleWidth * kTitleHeight> Make() {
    std::array<uint32_t, kTitleWidth * kTitleHeight> pixels{};
    for (uint32_t& pixel : pixels)
        pixel = kTitleTransparent;
    for (int x = 0; x < kTitleWidth; ++x) {
        pixels[x] = kRule;
        pixels[(kTitleHeight - 1) * kTitleWidth + x] = kRule;
    }
    const int top = (kTitleHeight - kGlyphRows * kScale) / 2;
    int left = (kTitleWidth - TextWidth()) / 2;
    for (int i = 0; kText[i]; ++i) {
        if (i > 0) left += kText[i] == ' ' || kText[i - 1] == ' ' ? kWordGap / 2 : kLetterGap;
        if (kText[i] == ' ') continue;
        const Glyph& glyph = GlyphOf(kText[i]);
        const int columns = Columns(glyph.rows[0]);
        for (int row = 0; row < kGlyphRows * kScale; ++row)
            for (int column = 0; column < columns * kScale; ++column)
                if (glyph.rows[row / kScale][column / kScale] == '#')
                    pixels[(top + row) * kTitleWidth + left + column] = InkAt(row);
        left += columns * kScale;
    }
    return pixels;
}

static_assert(TextWidth() <= kTitleWidth);

}  // namespace title

inline constexpr std::array<uint32_t, kTitleWidth* kTitleHeight> kTitlePixels = title::Make();

}  // namespace orvando
