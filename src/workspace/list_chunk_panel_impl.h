// The members of list_chunk_panel<R, L>, for the files that instantiate it
// with a complete list class L.
#pragma once

#include "workspace/chunk_panels.h"

template <class R, class L>
std::vector<R> list_chunk_panel<R, L>::get_value() {
  return list->get_value();
}

template <class R, class L>
void list_chunk_panel<R, L>::set_value(const std::vector<R>& v) {
  this->current = v;
  list->set_value(v);
}

template <class R, class L>
int list_chunk_panel<R, L>::shown_record() const {
  return list->current_or_none();
}

template <class R, class L>
bool list_chunk_panel<R, L>::in_range(const index_path& path) const {
  return !path.empty() && path[0] >= 0 && path[0] < static_cast<int>(list->data.size());
}

