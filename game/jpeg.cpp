// JPEG encoding through the libjpeg API of libjpeg-turbo.
#include "game/jpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

// jpeglib.h expects size_t and FILE to be declared already.
#include <jpeglib.h>

namespace pumo {

namespace {

// libjpeg's default error handler ends the process. Ours jumps back to the encoder with the
// message instead; setjmp/longjmp rather than an exception, since an exception would have to
// unwind through the library's C frames.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf back;
  char message[JMSG_LENGTH_MAX];
};

// The memory destination writes into a buffer of ours while it fits. A picture that does not
// fit moves to a bigger buffer the library allocates and hands back at the end (ours is then
// left as it was); the library frees only the buffers it made itself.
struct Output {
  unsigned char* ours = nullptr;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  explicit Output(std::size_t capacity)
      : ours(static_cast<unsigned char*>(std::malloc(capacity))), buffer(ours), size(capacity) {}
  ~Output() {
    if (buffer != ours) std::free(buffer);
    std::free(ours);
  }
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
};

[[noreturn]] void JumpBack(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, errors->message);
  std::longjmp(errors->back, 1);
}

// Warnings (none arise when compressing) are not worth a message of their own.
void Quiet(j_common_ptr, int) {}

}  // namespace

JpegResult EncodeJpeg(const Bitmap& picture, int quality) {
  JpegResult result;
  if (picture.Empty()) {
    result.error = "empty picture";
    return result;
  }
  jpeg_compress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.pub);
  errors.pub.error_exit = JumpBack;
  errors.pub.emit_message = Quiet;
  // Room for a photograph at quality 90 several times over; a busier picture still fits after
  // the library grows the buffer.
  Output out(static_cast<std::size_t>(picture.width) * picture.height + 65536);
  if (!out.ours) {
    result.error = "out of memory";
    return result;
  }
  if (setjmp(errors.back) != 0) {
    // Only a failed allocation can end up here. The destination hands a buffer back only at its
    // end, so ours is still the one to free (a bigger one the library had begun is lost).
    jpeg_destroy_compress(&info);
    out.buffer = out.ours;
    result.error = errors.message;
    return result;
  }
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, &out.buffer, &out.size);
  info.image_width = static_cast<JDIMENSION>(picture.width);
  info.image_height = static_cast<JDIMENSION>(picture.height);
  // Our pixels lie in memory as blue, green, red and an unused byte: libjpeg-turbo reads them
  // as they are, without a converted copy of the picture.
  info.input_components = 4;
  info.in_color_space = JCS_EXT_BGRX;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  info.dct_method = JDCT_ISLOW;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(picture.RowBytes(static_cast<int>(info.next_scanline)));
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  result.bytes.assign(out.buffer, out.buffer + out.size);
  jpeg_destroy_compress(&info);
  return result;
}

}  // namespace pumo
