// Frames and screenshots: the drawn frame shown, its pixels read back, and
// a screenshot saved as PNG (F12, --screenshot) after the frame is drawn.
#include <SDL2/SDL.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "engine/output_file.h"
#include "engine/window.h"
#include "render/gl.h"
#include "render/window_backend.h"

namespace eng {

// Call after the frame is drawn. A requested screenshot is taken before the swap, because the back
// buffer's contents are undefined afterwards.
void Window::Present() {
  if (!sdl_->window) return;
  if (!screenshot_request_.empty()) {
    screenshot_error_ = Screenshot(screenshot_request_);
    if (screenshot_error_.empty())
      std::fprintf(stderr, "screenshot saved: %s\n", screenshot_request_.c_str());
    else
      std::fprintf(stderr, "%s\n", screenshot_error_.c_str());
    // Cleared on failure too, so a bad path is reported once and not on every frame; the reason
    // stays in screenshot_error_.
    screenshot_request_.clear();
  }
  SDL_GL_SwapWindow(sdl_->window);
}

// Returns the back buffer as RGBA, top row first, or an empty result when there is no window, no
// ready context or no area. The default framebuffer stays bound for reading.
FramePixels Window::ReadPixels() const {
  FramePixels out;
  if (!sdl_->window || !gl::Ready()) return out;
  out.width = drawableWidth();
  out.height = drawableHeight();
  if (out.width <= 0 || out.height <= 0) return FramePixels{};
  std::vector<uint8_t> bottom_up(static_cast<size_t>(out.width) * out.height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glReadBuffer(GL_BACK);
  // Rows must follow each other without padding, as the buffer is sized for exactly width * 4
  // bytes each.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  out.rgba.resize(bottom_up.size());
  size_t row = static_cast<size_t>(out.width) * 4;
  // In a picture 600 high, output row 0 is copied from GL's row 599.
  for (int y = 0; y < out.height; ++y)  // GL's rows run bottom-up
    std::copy_n(bottom_up.data() + static_cast<size_t>(out.height - 1 - y) * row, row, out.rgba.data() + y * row);
  return out;
}

// Saves at once and returns an empty string, or the reason it failed. Alpha is dropped, so
// see-through pixels in the frame do not make the PNG see-through.
std::string Window::Screenshot(const std::string& path) const {
  if (!sdl_->window) return "screenshot '" + path + "': no window is open";
  FramePixels px = ReadPixels();
  if (px.rgba.empty()) return "screenshot '" + path + "': the window has no pixels to read";
  std::vector<uint8_t> rgb(static_cast<size_t>(px.width) * px.height * 3);
  for (size_t i = 0, n = static_cast<size_t>(px.width) * px.height; i < n; ++i)
    std::copy_n(&px.rgba[i * 4], 3, &rgb[i * 3]);
  // Encoded in memory, then written as every output is: only over a regular file.
  std::string png;
  auto append = [](void* to, void* data, int size) {
    static_cast<std::string*>(to)->append(static_cast<char*>(data), size);
  };
  if (!stbi_write_png_to_func(append, &png, px.width, px.height, 3, rgb.data(), px.width * 3))
    return "screenshot '" + path + "': the picture cannot be encoded";
  if (auto e = ReplaceFile(path, png); !e.empty()) return "screenshot '" + path + "': " + e;
  return "";
}

std::string Window::NextScreenshotPath() const {
  namespace fs = std::filesystem;
  fs::path folder = settings_.screenshotFolder.empty() ? fs::path(".") : fs::path(settings_.screenshotFolder);
  for (int i = 1;; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "catgame-%04d.png", i);
    std::error_code ec;
    // Takes the first free number from 1. At 9999 the search ends and that name is returned even
    // if taken, so the loop always finishes.
    if (!fs::exists(folder / name, ec) || i >= 9999) return (folder / name).string();
  }
}

}  // namespace eng
