/*
 * Wraps libjpeg to turn BGR pixel buffers into JPEG bytes and back, entirely in memory. Both
 * functions install an ErrorManager whose ErrorExit records libjpeg's message and longjmps back to
 * the setjmp in the caller. There the codec is destroyed and false is returned with that message.
 */
#include "tools/artjpeg.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <jpeglib.h>

namespace art {
namespace {

struct ErrorManager {
  // pub must stay the first member: libjpeg passes back a pointer to it, and ErrorExit casts that
  // pointer to the whole ErrorManager.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void ErrorExit(j_common_ptr info) {
  auto* e = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, e->message);
  // Does not return; control resumes at the setjmp of the function that installed this manager.
  std::longjmp(e->jump, 1);
}

void Silent(j_common_ptr, int) {}

}  // namespace

bool EncodeJpeg(const std::vector<std::uint8_t>& bgr, int width, int height, int quality,
                std::vector<std::uint8_t>& jpeg, std::string& error) {
  jpeg_compress_struct c{};
  ErrorManager err{};
  c.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  // libjpeg allocates the output buffer; it is freed on both the success and the error path.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
  if (setjmp(err.jump)) {
    error = std::string("JPEG encoding failed: ") + err.message;
    jpeg_destroy_compress(&c);
    std::free(buffer);
    return false;
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  // Full-resolution colour keeps thin green text clean.
  for (int i = 0; i < c.num_components; ++i) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    // bgr must hold width x height x 3 bytes. Each row is copied into row with blue and red
    // swapped, since the encoder is told the input is RGB.
    const std::uint8_t* src = &bgr[static_cast<std::size_t>(c.next_scanline) * width * 3];
    for (int x = 0; x < width; ++x) {
      row[x * 3] = src[x * 3 + 2];
      row[x * 3 + 1] = src[x * 3 + 1];
      row[x * 3 + 2] = src[x * 3];
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg.assign(buffer, buffer + size);
  jpeg_destroy_compress(&c);
  std::free(buffer);
  return true;
}

bool DecodeJpeg(const std::vector<std::uint8_t>& jpeg, int& width, int& height,
                std::vector<std::uint8_t>& bgr, std::string& error) {
  if (jpeg.empty()) {
    error = "empty JPEG";
    return false;
  }
  jpeg_decompress_struct d{};
  ErrorManager err{};
  d.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  // Warnings are dropped; only fatal errors reach ErrorExit.
  err.pub.emit_message = Silent;
  if (setjmp(err.jump)) {
    error = std::string("JPEG decoding failed: ") + err.message;
    jpeg_destroy_decompress(&d);
    return false;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&d, TRUE);
  // Must come after the header is read and before decompression starts; asking for RGB also
  // expands greyscale input to three bytes a pixel.
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  width = static_cast<int>(d.output_width);
  height = static_cast<int>(d.output_height);
  bgr.assign(static_cast<std::size_t>(width) * height * 3, 0);
  while (d.output_scanline < d.output_height) {
    std::uint8_t* dst = &bgr[static_cast<std::size_t>(d.output_scanline) * width * 3];
    JSAMPROW r = dst;
    jpeg_read_scanlines(&d, &r, 1);
    // Each row is decoded straight into bgr as RGB, then red and blue are swapped in place.
    for (int x = 0; x < width; ++x) std::swap(dst[x * 3], dst[x * 3 + 2]);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return true;
}

}  // namespace art
