#pragma once
// Plain pixel pictures shared by the tick, the analysis and the drawing code.
// Pixels are stored as 32-bit words 0xAARRGGBB, so in memory each pixel reads as the bytes
// blue, green, red, alpha: the same byte order as a 24-bit scan line with a fourth byte, and
// the layout QImage::Format_RGB32/ARGB32 uses, so the Qt canvas paints straight into it.
#include <cstdint>
#include <vector>

namespace pumo {

// Packed colour 0x00BBGGRR, red in the low byte (the Windows colour value).
using Colour = std::uint32_t;

constexpr Colour clBlack = 0x000000;
constexpr Colour clWhite = 0xFFFFFF;
constexpr Colour clAqua = 0xFFFF00;
constexpr Colour clMaroon = 0x000080;
constexpr Colour clBlue = 0xFF0000;
constexpr Colour clGreen = 0x008000;
constexpr Colour clRed = 0x0000FF;
constexpr Colour Grey(int g) { return static_cast<Colour>(g) * 0x010101u; }

constexpr int RedOf(Colour c) { return static_cast<int>(c & 0xFF); }
constexpr int GreenOf(Colour c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int BlueOf(Colour c) { return static_cast<int>((c >> 16) & 0xFF); }
constexpr Colour MakeColour(int r, int g, int b) {
  return static_cast<Colour>(r) | (static_cast<Colour>(g) << 8) | (static_cast<Colour>(b) << 16);
}

// Opaque pixel word for a packed colour, and back.
constexpr std::uint32_t PixelOf(Colour c) {
  return 0xFF000000u | (static_cast<std::uint32_t>(RedOf(c)) << 16) |
         (static_cast<std::uint32_t>(GreenOf(c)) << 8) | static_cast<std::uint32_t>(BlueOf(c));
}
constexpr Colour ColourOfPixel(std::uint32_t p) {
  return MakeColour(static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                    static_cast<int>(p & 0xFF));
}

struct Bitmap {
  int width = 0;
  int height = 0;
  // Pictures with a mask (food pictures, the hand) use the alpha byte: 0 = left out.
  bool hasAlpha = false;
  std::vector<std::uint32_t> pixels;

  Bitmap() = default;
  Bitmap(int w, int h) { SetSize(w, h); }

  // Keeps the buffer when the size does not change; new pixels are not defined by contract
  // (they happen to be opaque black).
  void SetSize(int w, int h);
  // As SetSize, for a caller that writes every pixel next: a buffer that holds exactly w x h
  // pixels is kept as it is, not cleared, whatever size the picture had (Forget included).
  void SetSizeToOverwrite(int w, int h);
  // No pixels from now on (Empty), but the buffer stays for a SetSizeToOverwrite: a picture
  // that is refilled each frame, or left empty when nothing comes, never clears it first.
  void Forget() { width = height = 0; }
  bool Empty() const { return width <= 0 || height <= 0; }
  std::uint32_t* Row(int y) { return pixels.data() + static_cast<std::size_t>(y) * width; }
  const std::uint32_t* Row(int y) const {
    return pixels.data() + static_cast<std::size_t>(y) * width;
  }
  // The row as bytes blue, green, red, alpha, repeated.
  std::uint8_t* RowBytes(int y) { return reinterpret_cast<std::uint8_t*>(Row(y)); }
  const std::uint8_t* RowBytes(int y) const {
    return reinterpret_cast<const std::uint8_t*>(Row(y));
  }
  Colour PixelColour(int x, int y) const { return ColourOfPixel(Row(y)[x]); }
  void SetPixelColour(int x, int y, Colour c) { Row(y)[x] = PixelOf(c); }
  // FillRect semantics: left <= x < right, top <= y < bottom, clipped to the picture.
  void FillRect(int left, int top, int right, int bottom, Colour c);
  void Fill(Colour c) { FillRect(0, 0, width, height, c); }
};

// Nearest-neighbour stretch of all of src onto the rectangle (left, top)-(right, bottom) of
// dst, clipped to dst. A rectangle whose left lies right of its right mirrors the picture
// left to right: it then covers the columns right + 1 .. left, as a negative-width stretch
// does on the platform the game was first written for.
void StretchDraw(Bitmap& dst, int left, int top, int right, int bottom, const Bitmap& src);

}  // namespace pumo
