// A toolkit application, a shown frame holding the view, and fakes of the
// view's owner and chunk host, for the tests that draw under a display.
#pragma once

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/hfg_file.h"
#include "view/gl_canvas.h"
#include "view/gl_check.h"

class fake_settings : public view_settings {
 public:
  std::vector<std::string> texture_paths() override { return paths; }
  long use_vertex_buffer_objects() override { return vbo; }
  packed_color texture_overlay_color() override { return texture_outline; }
  std::vector<std::string> paths;
  long vbo = 0;
  packed_color texture_outline = make_color(255, 200, 200);
};

class fake_host : public view_chunk_host {
 public:
  overlay_point_set get_overlay_points() override { return stored; }
  void set_overlay_points(const overlay_point_set& p) override {
    stored = p;
    ++sets;
  }
  void push_undo_state() override { ++undo_pushes; }
  void transform(const tolvar::matrix& M, const vector3d& o) override {
    matrices.push_back(M);
    offsets.push_back(o);
  }
  overlay_point_set stored;
  int sets = 0, undo_pushes = 0;
  std::vector<tolvar::matrix> matrices;
  std::vector<vector3d> offsets;
};

class recording_progress_channel : public basic_progress {
 public:
  recording_progress_channel(std::vector<std::string>* log, int* total, bool* failed, std::string* text)
      : log_(log), total_(total), failed_(failed), text_(text) {}
  ~recording_progress_channel() override {
    *total_ = get_total();
    *failed_ = has_error();
    *text_ = get_message();
  }

 protected:
  void on_notify() override { log_->push_back(get_message()); }

 private:
  std::vector<std::string>* log_;
  int* total_;
  bool* failed_;
  std::string* text_;
};

class fake_owner : public view_owner {
 public:
  view_chunk_host* current_host() override { return host; }
  bool open_in_progress() override { return opening; }
  view_settings& settings() override { return cfg; }
  AsyncProgress* make_texture_progress() override {
    return new recording_progress_channel(&messages, &total, &load_failed, &end_message);
  }
  fake_settings cfg;
  view_chunk_host* host = nullptr;
  bool opening = false;
  std::vector<std::string> messages;
  int total = -1;
  bool load_failed = false;
  std::string end_message;
};

// One view in a shown 320 x 240 frame. The GL context is created once the
// window is realised.
class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Draws one frame and returns its pixels (RGBA, bottom row first).
  const std::vector<unsigned char>& draw();
  // Colour at window position (x from the left, y from the top).
  std::vector<int> pixel(int x, int y) const;
  // Saves the last frame as build/view_screenshots/<name>.png.
  void save_frame(const std::string& name) const;
  void pump(int ms = 50);

  wxFrame* frame = nullptr;
  wxGL_HBXCanvas* view = nullptr;
  fake_owner owner;
  fake_host host;
  hfg_file model;
  std::vector<std::string> gl_errors;
  gl_error_reporter old_reporter;
};

// Models used by several scenes. The camera looks down -z from z = 20; the
// faces lie in z = 0, wound clockwise as seen from the camera (front faces).
hfg_polygon square(float half, int texture);
hfg_file one_square_model(int texture, int texture_count);
