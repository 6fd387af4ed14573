/*
 * Decodes JPEG through libjpeg, using a source manager that feeds 4096-byte chunks from a FILE or
 * a memory block and an error manager that longjmps back to Decode, so every library error becomes
 * false. Decode gives the header size to Target::Header, then the output size to Begin, then hands
 * each row, top first, to Row after turning it into blue, green, red. PictureTarget writes those
 * rows into an OBitmap's bottom-up pixels. LoadJpeg reads the whole file into memory and decodes
 * it from there.
 */
#include "engine/jpeg.h"

#include "engine/obitmap.h"
#include "platform/files.h"

#include <csetjmp>
#include <cstring>
#include <string>

// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

namespace jpeg {
namespace {

constexpr std::size_t kSourceBufferSize = 4096;

// The library's source manager followed by our own fields.
struct JpegSource {
  jpeg_source_mgr pub;
  std::FILE* file;  // null when reading memory
  JOCTET* buffer;   // kSourceBufferSize bytes
  bool startOfFile;
  std::size_t memorySize;
  const JOCTET* memoryData;
  std::size_t memoryOffset;
};

struct JpegError {
  jpeg_error_mgr pub;
  std::jmp_buf back;
};

// The library's default error exit would end the program, so this prints the message and jumps to
// the setjmp in Decode instead of returning.
void JpegErrorExit(j_common_ptr cinfo) {
  (*cinfo->err->output_message)(cinfo);
  std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->back, 1);
}

void JpegSourceInit(j_decompress_ptr cinfo) {
  reinterpret_cast<JpegSource*>(cinfo->src)->startOfFile = true;
}

// Memory input is copied into the same buffer in slices, so the library sees both sources alike. A
// 10000-byte block arrives as 4096, 4096 and 1808 bytes, and then as nothing.
boolean JpegSourceFill(j_decompress_ptr cinfo) {
  JpegSource* src = reinterpret_cast<JpegSource*>(cinfo->src);
  std::size_t got = 0;
  if (src->file == nullptr) {
    got = src->memorySize - src->memoryOffset;
    if (got > kSourceBufferSize) got = kSourceBufferSize;
    std::memcpy(src->buffer, src->memoryData + src->memoryOffset, got);
    src->memoryOffset += got;
  } else {
    got = std::fread(src->buffer, 1, kSourceBufferSize, src->file);
  }
  // Nothing at the very start is a fatal error that leaves through JpegErrorExit. Later it is only
  // a warning.
  if (got == 0) {
    if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    // Let the library finish the picture with what it has.
    src->buffer[0] = 0xFF;
    src->buffer[1] = JPEG_EOI;
    got = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = got;
  src->startOfFile = false;
  return TRUE;
}

// Refills until the skip ends inside the buffer. Each refill returns at least two bytes or jumps
// out, so count keeps shrinking and the loop ends.
void JpegSourceSkip(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* src = cinfo->src;
  while (count > static_cast<long>(src->bytes_in_buffer)) {
    count -= static_cast<long>(src->bytes_in_buffer);
    (*src->fill_input_buffer)(cinfo);
  }
  src->next_input_byte += count;
  src->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void JpegSourceTerm(j_decompress_ptr) {}

// The record sits in the permanent pool, so it is reused on the same cinfo and freed with it.
// Every call resets all the fields, so a file source never keeps a memory pointer and a memory
// source never keeps a file.
JpegSource* InstallSource(j_decompress_ptr cinfo) {
  if (cinfo->src == nullptr) {
    auto* src = static_cast<JpegSource*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, sizeof(JpegSource)));
    src->buffer = static_cast<JOCTET*>((*cinfo->mem->alloc_small)(
        reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, kSourceBufferSize));
    cinfo->src = &src->pub;
  }
  JpegSource* src = reinterpret_cast<JpegSource*>(cinfo->src);
  src->pub.init_source = JpegSourceInit;
  src->pub.fill_input_buffer = JpegSourceFill;
  src->pub.skip_input_data = JpegSourceSkip;
  src->pub.resync_to_restart = jpeg_resync_to_restart;
  src->pub.term_source = JpegSourceTerm;
  src->pub.bytes_in_buffer = 0;
  src->pub.next_input_byte = nullptr;
  src->file = nullptr;
  src->memorySize = 0;
  src->memoryData = nullptr;
  src->memoryOffset = 0;
  return src;
}

void JpegFileSource(j_decompress_ptr cinfo, std::FILE* file) {
  InstallSource(cinfo)->file = file;
}

void JpegMemorySource(j_decompress_ptr cinfo, const std::uint8_t* data, std::size_t size) {
  JpegSource* src = InstallSource(cinfo);
  src->memoryData = data;
  src->memorySize = size;
}

// Copies one decoded row as blue, green, red; grey samples become all three.
void StoreRow(const JSAMPLE* in, int width, int components, std::uint8_t* out) {
  if (components == 1) {
    for (int i = 0; i < width; ++i, out += 3) out[0] = out[1] = out[2] = in[i];
    return;
  }
  // Colour rows arrive red, green, blue, so the byte order is reversed here.
  for (int i = 0; i < width; ++i, in += 3, out += 3) {
    out[0] = in[2];
    out[1] = in[1];
    out[2] = in[0];
  }
}

// The library reports errors by jumping back here, so this function keeps
// only plain locals and state inside `cinfo`; nothing with a destructor may
// live between setjmp and a library call.
bool Decode(std::FILE* file, const std::uint8_t* data, std::size_t size, Target& target) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = JpegErrorExit;
  // setjmp returns nonzero only when JpegErrorExit jumps back. The struct is then destroyed to
  // free its pools.
  if (setjmp(err.back)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  if (file != nullptr)
    JpegFileSource(&cinfo, file);
  else
    JpegMemorySource(&cinfo, data, size);
  // TRUE demands an image, so a stream holding only tables ends in the error exit.
  jpeg_read_header(&cinfo, TRUE);
  // Four-channel pictures have no sound mapping to blue, green, red.
  if (cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK ||
      cinfo.image_width > static_cast<JDIMENSION>(kMaxSide) ||
      cinfo.image_height > static_cast<JDIMENSION>(kMaxSide) ||
      !target.Header(static_cast<int>(cinfo.image_width), static_cast<int>(cinfo.image_height))) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // The output_* fields hold valid values only after jpeg_start_decompress.
  jpeg_start_decompress(&cinfo);
  const int width = static_cast<int>(cinfo.output_width);
  const int height = static_cast<int>(cinfo.output_height);
  const int components = cinfo.output_components;
  // Grey output has one component and colour output three. Any other count is refused, because
  // StoreRow handles only these two.
  if ((components != 1 && components != 3) || !target.Begin(width, height)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  // Holds one row of output_width times components samples in the image pool;
  // jpeg_destroy_decompress frees it.
  JSAMPARRAY row = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                             cinfo.output_width * cinfo.output_components, 1);
  while (cinfo.output_scanline < cinfo.output_height) {
    const int r = static_cast<int>(cinfo.output_scanline);
    // A short read ends the loop. Rows never written keep whatever Begin left in them.
    if (jpeg_read_scanlines(&cinfo, row, 1) != 1) break;
    StoreRow(row[0], width, components, target.Row(r));
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

bool DecodeFile(std::FILE* file, Target& target) {
  if (file == nullptr) return false;
  return Decode(file, nullptr, 0, target);
}

bool DecodeMemory(const std::uint8_t* data, std::size_t size, Target& target) {
  // A zero size would otherwise read as "no memory block": refuse it.
  if (data == nullptr || size == 0) return false;
  return Decode(nullptr, data, size, target);
}

// Its Target records the size in Header and returns false, so decoding stops right after the
// header without allocating. Header never runs for a damaged header, a CMYK picture or a side over
// kMaxSide, so width stays -1 and the result is false.
bool ReadSize(const std::uint8_t* data, std::size_t size, int& width, int& height) {
  struct SizeOnly final : Target {
    bool Header(int w, int h) override {
      width = w;
      height = h;
      return false;
    }
    bool Begin(int, int) override { return false; }
    std::uint8_t* Row(int) override { return nullptr; }
    int width = -1, height = -1;
  } sizeOnly;
  DecodeMemory(data, size, sizeOnly);
  if (sizeOnly.width < 0) return false;
  width = sizeOnly.width;
  height = sizeOnly.height;
  return true;
}

bool Buffer::Begin(int w, int h) {
  width = w;
  height = h;
  // The buffer is zero-filled, so rows the decoder never writes come out black. The size is
  // computed in size_t.
  bgr.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3, 0);
  return true;
}

std::uint8_t* Buffer::Row(int row) {
  // Rows are packed width * 3 bytes apart, with no padding.
  return bgr.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width) * 3;
}

}  // namespace jpeg

namespace {

// Decodes into a picture: re-created at the decoded size unless it has it
// already, in which case it keeps its place (also inside a shared section).
class PictureTarget final : public jpeg::Target {
 public:
  PictureTarget(OBitmap& picture, DibSection* shared) : picture_(picture), shared_(shared) {}

  // Pixels are reused only when the size matches and the picture has pixels. Otherwise Create
  // makes the picture again, placed in shared or in a section of its own.
  bool Begin(int width, int height) override {
    if ((width != picture_.Width() || height != picture_.Height() || !picture_.HasPixels()) &&
        !picture_.Create(width, height, -1, shared_))
      return false;
    bottom_ = picture_.Pixels();
    return bottom_ != nullptr;
  }

  // Decoder row 0 is the top row, the last one in memory: with height 100, row 0 maps to memory
  // row 99.
  std::uint8_t* Row(int row) override {
    // Rows are stored bottom-up.
    return bottom_ + static_cast<std::ptrdiff_t>(picture_.Height() - 1 - row) * picture_.Stride();
  }

 private:
  OBitmap& picture_;
  DibSection* shared_;
  std::uint8_t* bottom_ = nullptr;
};

}  // namespace

// The file is read whole, capped at kMaxFileSize, then decoded from memory. Any read result other
// than Ok fails.
bool OBitmap::LoadJpeg(const char* path, DibSection* shared) {
  std::string file;
  if (path == nullptr || plat::ReadRegularFile(path, jpeg::kMaxFileSize, file) != plat::FileRead::Ok) return false;
  return LoadJpegMemory(reinterpret_cast<const uint8_t*>(file.data()), file.size(), shared);
}

bool OBitmap::LoadJpegMemory(const uint8_t* data, size_t size, DibSection* shared) {
  PictureTarget target(*this, shared);
  return jpeg::DecodeMemory(data, size, target);
}
