// How a model reaches whoever draws it when a subobject's drawing buffers
// must be rebuilt (its geometry changed, vertex buffers were turned on) or
// released (the subobject or the model goes). The view that draws a model
// sets itself as that model's observer; the model itself never calls the
// graphics library, and a model nobody draws calls nothing.
#pragma once

class hfg_file;

class buffer_observer {
 public:
  virtual void release_buffers(hfg_file& model, int subobject) = 0;
  virtual void rebuild_buffers(hfg_file& model, int subobject) = 0;

 protected:
  ~buffer_observer() = default;
};
