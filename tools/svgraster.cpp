/*
 * Renders SVG text with librsvg onto a cairo ARGB32 surface and unpremultiplies the result into
 * straight RGBA; Flatten and FlattenKeyed then reduce that RGBA to blue, green, red bytes over a
 * matte colour. RasterizeSvg holds every GLib and cairo object in a unique_ptr with a matching
 * deleter, so each early return releases what was already made. The file also gives sanitized
 * builds their leak suppressions and options.
 */
#include "tools/svgraster.h"

#include <cairo.h>
#include <gio/gio.h>
#include <librsvg/rsvg.h>

#include <memory>

namespace art {

// Rows are packed with no padding, three bytes a pixel in blue, green, red order, counted from the
// top; x and y must lie inside the picture.
std::uint32_t BgrImage::Pixel(int x, int y) const {
  const std::uint8_t* p = &bgr[(static_cast<std::size_t>(y) * width + x) * 3];
  return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

namespace {

struct GObjectFree {
  void operator()(void* p) const { g_object_unref(p); }
};
struct SurfaceFree {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoFree {
  void operator()(cairo_t* c) const { cairo_destroy(c); }
};

// Frees e, so the caller must not touch it afterwards; a null e leaves just the label.
std::string TakeError(GError* e, const char* what) {
  std::string msg = what;
  if (e) {
    msg += ": ";
    msg += e->message;
    g_error_free(e);
  }
  return msg;
}

// Rounds to the nearest step: src 255 at alpha 128 over matte 0 gives (32640 + 127) / 255 = 128.
std::uint8_t Blend(int src, int alpha, int matte) {
  return static_cast<std::uint8_t>((src * alpha + matte * (255 - alpha) + 127) / 255);
}

}  // namespace

bool RasterizeSvg(const std::string& svg, const std::string& baseDir, const std::string& layer,
                  int width, int height, RgbaImage& out, std::string& error) {
  GError* gerr = nullptr;
  std::unique_ptr<GInputStream, GObjectFree> stream(
      g_memory_input_stream_new_from_data(svg.data(), static_cast<gssize>(svg.size()), nullptr));
  std::unique_ptr<GFile, GObjectFree> base(
      g_file_new_for_path((baseDir.empty() ? std::string(".") : baseDir).c_str()));
  // The base names a file; references resolve against its folder.
  std::unique_ptr<GFile, GObjectFree> baseFile(g_file_get_child(base.get(), "source.svg"));
  std::unique_ptr<RsvgHandle, GObjectFree> handle(rsvg_handle_new_from_stream_sync(
      stream.get(), baseFile.get(), RSVG_HANDLE_FLAGS_NONE, nullptr, &gerr));
  if (!handle) {
    error = TakeError(gerr, "cannot parse SVG");
    return false;
  }
  // At 96 dpi, physical units in the document's width and height turn into pixels; a size that
  // still cannot be resolved fails the next call.
  rsvg_handle_set_dpi(handle.get(), 96.0);
  double docW = 0, docH = 0;
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &docW, &docH)) {
    error = "SVG has no width and height in pixels";
    return false;
  }
  std::string id;
  if (!layer.empty()) {
    id = "#" + layer;
    if (!rsvg_handle_has_sub(handle.get(), id.c_str())) {
      error = "SVG has no element with id \"" + layer + "\"";
      return false;
    }
  }
  // The document's size rounds to the nearest pixel, so 99.6 becomes 100.
  if (width <= 0) width = static_cast<int>(docW + 0.5);
  if (height <= 0) height = static_cast<int>(docH + 0.5);
  if (width <= 0 || height <= 0 || width > 4096 || height > 4096) {
    error = "picture size out of range";
    return false;
  }
  std::unique_ptr<cairo_surface_t, SurfaceFree> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  std::unique_ptr<cairo_t, CairoFree> cr(cairo_create(surface.get()));
  // Stretch the document's own size onto the requested one.
  cairo_scale(cr.get(), width / docW, height / docH);
  // The viewport is the document's own size, and the scale above maps it onto the requested one
  // without keeping the aspect: a 100 x 50 document drawn at 200 x 200 stretches x by 2 and y by
  // 4.
  RsvgRectangle viewport{0, 0, docW, docH};
  gboolean ok = layer.empty()
                    ? rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &gerr)
                    : rsvg_handle_render_layer(handle.get(), cr.get(), id.c_str(), &viewport, &gerr);
  if (!ok) {
    error = TakeError(gerr, "cannot render SVG");
    return false;
  }
  cairo_surface_flush(surface.get());
  out.width = width;
  out.height = height;
  out.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
  const unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  for (int y = 0; y < height; ++y) {
    const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = row[x];  // premultiplied ARGB in native order
      const int a = static_cast<int>(p >> 24);
      std::uint8_t* d = &out.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      d[3] = static_cast<std::uint8_t>(a);
      // Fully transparent pixels keep the zero colour from assign, which also avoids dividing by a
      // zero alpha.
      if (a == 0) continue;
      for (int c = 0; c < 3; ++c) {
        const int v = static_cast<int>((p >> (16 - 8 * c)) & 0xFF);
        // Undoes the premultiplication with rounding, taking red, green and blue in turn: v 64 at
        // alpha 128 gives (16320 + 64) / 128 = 128.
        d[c] = static_cast<std::uint8_t>((v * 255 + a / 2) / a);
      }
    }
  }
  return true;
}

BgrImage Flatten(const RgbaImage& in, std::uint32_t matte) {
  BgrImage out;
  out.width = in.width;
  out.height = in.height;
  out.bgr.resize(static_cast<std::size_t>(in.width) * in.height * 3);
  // The matte is split into channels once; the loop below writes blue, green, red while the input
  // holds red first.
  const int mr = (matte >> 16) & 0xFF, mg = (matte >> 8) & 0xFF, mb = matte & 0xFF;
  for (std::size_t i = 0, n = static_cast<std::size_t>(in.width) * in.height; i < n; ++i) {
    const std::uint8_t* s = &in.rgba[i * 4];
    std::uint8_t* d = &out.bgr[i * 3];
    d[0] = Blend(s[2], s[3], mb);
    d[1] = Blend(s[1], s[3], mg);
    d[2] = Blend(s[0], s[3], mr);
  }
  return out;
}

BgrImage FlattenKeyed(const RgbaImage& in, std::uint32_t matte, std::uint32_t key) {
  BgrImage out = Flatten(in, matte);
  const std::uint8_t kb = key & 0xFF, kg = (key >> 8) & 0xFF, kr = (key >> 16) & 0xFF;
  for (std::size_t i = 0, n = static_cast<std::size_t>(in.width) * in.height; i < n; ++i) {
    std::uint8_t* d = &out.bgr[i * 3];
    // Under half coverage (alpha below 128) the pixel becomes exactly the key, whatever the blend
    // gave.
    if (in.rgba[i * 4 + 3] < 128) {
      d[0] = kb;
      d[1] = kg;
      d[2] = kr;
    } else if (d[0] == kb && d[1] == kg && d[2] == kr) {
      // Blue moves up by one, or down at 255, so a key of blue 0x40 turns a matching covered pixel
      // into blue 0x41.
      d[0] = kb < 255 ? kb + 1 : kb - 1;
    }
  }
  return out;
}

}  // namespace art

// Font and type-system caches of fontconfig, pango and glib live until the
// process ends; the leak checker of sanitized builds is told so here, where
// every program that rasterizes links them in.
extern "C" const char* __lsan_default_suppressions() {
  // Each line is one leak suppression pattern, matched against the library names in a leak's
  // stack.
  return "leak:libfontconfig.so\nleak:libpango\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
         "leak:librsvg-2.so\nleak:libharfbuzz.so\nleak:libcairo.so\n";
}
// Keeps the leak report from listing which suppressions matched.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
