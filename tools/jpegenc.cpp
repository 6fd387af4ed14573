/*
 * Compresses raw 8-bit samples into an in-memory JPEG with libjpeg. EncodeJpeg maps the colour
 * kind to a component count and colour space and rejects bad sizes or quality. It then calls
 * Encode, which compresses row by row into a buffer that libjpeg allocates, and copies the result
 * into the caller's vector. On a library error, the message is printed and control long-jumps back
 * into Encode, which destroys the compressor and returns false.
 */
#include "tools/jpegenc.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace tools {
namespace {

// pub must stay the first member, because the error exit casts the library's error pointer back to
// this struct.
struct EncodeError {
  jpeg_error_mgr pub;
  std::jmp_buf back;
};

void EncodeErrorExit(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  std::longjmp(reinterpret_cast<EncodeError*>(cinfo->err)->back, 1);
}

// Library errors jump back here: plain locals only. The output block is
// malloc'ed by the library's memory destination and freed by us.
bool Encode(const std::uint8_t* samples, int width, int height, int components,
            J_COLOR_SPACE space, int quality, unsigned char** block, unsigned long* blockSize) {
  jpeg_compress_struct cinfo;
  EncodeError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = EncodeErrorExit;
  // Nonzero only when EncodeErrorExit jumps back; any output block already allocated is left for
  // EncodeJpeg to free.
  if (setjmp(err.back)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, block, blockSize);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(components);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples + cinfo.next_scanline * stride);
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

bool EncodeJpeg(const std::uint8_t* samples, std::size_t sampleBytes, int width, int height,
                JpegColour colour, int quality, std::vector<std::uint8_t>& out) {
  int components = 3;
  J_COLOR_SPACE space = JCS_RGB;
  if (colour == JpegColour::Grey) {
    components = 1;
    space = JCS_GRAYSCALE;
  } else if (colour == JpegColour::Cmyk) {
    components = 4;
    space = JCS_CMYK;
  }
  // sampleBytes must be exactly width × height × components, so a 4 x 2 Rgb image needs 24 bytes.
  if (width < 1 || height < 1 || width > 65500 || height > 65500 || quality < 1 ||
      quality > 100 ||
      sampleBytes != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                         static_cast<std::size_t>(components))
    return false;
  unsigned char* block = nullptr;
  unsigned long blockSize = 0;
  const bool ok = Encode(samples, width, height, components, space, quality, &block, &blockSize);
  if (ok) out.assign(block, block + blockSize);
  // Runs on both outcomes; freeing a null block does nothing.
  std::free(block);
  return ok;
}

}  // namespace tools
