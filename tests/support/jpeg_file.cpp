/*
 * Decodes a JPEG file through libjpeg into a Bitmap, gives the luminance table libjpeg builds for
 * a quality, and measures how far two pictures differ per colour channel. libjpeg's fatal errors
 * go through Fail, which jumps back into DecodeJpegFile, so a broken file comes back as an error
 * text instead of ending the test.
 */
#include "tests/support/jpeg_file.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>

namespace pumo::testing {

namespace {

// pub must stay the first member, because Fail casts libjpeg's error pointer back to Errors.
struct Errors {
  jpeg_error_mgr pub;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

// Takes the place of libjpeg's exiting error handler: it keeps the message and jumps to the setjmp
// in DecodeJpegFile, never returning to libjpeg.
[[noreturn]] void Fail(j_common_ptr info) {
  auto* errors = reinterpret_cast<Errors*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->back, 1);
}

// libjpeg's standard luminance table in natural order (ITU T.81 Annex K).
constexpr int kStandardLuma[64] = {16,  11,  10,  16,  24, 40, 51,  61,  12,  12,  14,  19,  26,
                                   58,  60,  55,  14,  13, 16, 24,  40,  57,  69,  56,  14,  17,
                                   22,  29,  51,  87,  80, 62, 18,  22,  37,  56,  68,  109, 103,
                                   77,  24,  35,  55,  64, 81, 104, 113, 92,  49,  64,  78,  87,
                                   103, 121, 120, 101, 72, 92, 95,  98,  112, 100, 103, 99};

}  // namespace

DecodedJpeg DecodeJpegFile(const std::string& path) {
  DecodedJpeg out;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    out.error = "cannot open " + path;
    return out;
  }
  jpeg_decompress_struct info{};
  Errors errors{};
  info.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = Fail;
  // Reached a second time when Fail jumps back. The partial picture is dropped, so a failed decode
  // carries no pixels.
  if (setjmp(errors.back) != 0) {
    jpeg_destroy_decompress(&info);
    out.error = errors.message;
    out.picture = Bitmap();
    return out;
  }
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file.get());
  jpeg_read_header(&info, TRUE);
  out.components = info.num_components;
  if (info.quant_tbl_ptrs[0])
    for (int i = 0; i < 64; ++i) out.lumaTable[i] = info.quant_tbl_ptrs[0]->quantval[i];
  info.out_color_space = JCS_EXT_BGRX;
  jpeg_start_decompress(&info);
  out.picture.SetSize(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
  while (info.output_scanline < info.output_height) {
    // libjpeg writes each scanline straight into the bitmap's row, four bytes per pixel as the
    // BGRX output asks.
    JSAMPROW row = out.picture.RowBytes(static_cast<int>(info.output_scanline));
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  // libjpeg leaves the X byte of BGRX unset, so the top byte is forced here to make every pixel
  // opaque.
  for (std::uint32_t& p : out.picture.pixels) p |= 0xFF000000u;
  out.ok = true;
  return out;
}

std::array<int, 64> LumaTableForQuality(int quality) {
  // Quality 75 gives scale 50, so an entry of 16 becomes (16*50+50)/100 = 8. Quality 25 gives
  // scale 200, and the same entry becomes 32.
  const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
  std::array<int, 64> table{};
  for (int i = 0; i < 64; ++i) {
    const int v = (kStandardLuma[i] * scale + 50) / 100;
    table[i] = v < 1 ? 1 : v > 255 ? 255 : v;
  }
  return table;
}

PictureDifference Compare(const Bitmap& a, const Bitmap& b) {
  PictureDifference d;
  // Pictures of different sizes count as fully apart: mean 255 and every value far.
  if (a.width != b.width || a.height != b.height) return {255, 1};
  long long sum = 0, far = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i)
    for (int shift : {0, 8, 16}) {
      const int va = static_cast<int>((a.pixels[i] >> shift) & 0xFF);
      const int vb = static_cast<int>((b.pixels[i] >> shift) & 0xFF);
      const int diff = va > vb ? va - vb : vb - va;
      sum += diff;
      far += diff > 32;
    }
  const double values = 3.0 * static_cast<double>(a.pixels.size());
  d.mean = values > 0 ? static_cast<double>(sum) / values : 0;
  d.farShare = values > 0 ? static_cast<double>(far) / values : 0;
  return d;
}

}  // namespace pumo::testing
