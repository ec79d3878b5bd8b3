#pragma once
// The features the main window holds share one lifecycle: started once
// start-up has finished, asked to record their geometry (autosave and exit),
// and stopped when the window closes. A feature registers itself in the
// window's list; the window never needs to know what it is.

#include <vector>

class kesl_component {
 public:
  virtual ~kesl_component() = default;
  virtual void start() {}
  // Positions and sizes go into the character configuration.
  virtual void record_geometry() {}
  virtual void stop() {}
};

class kesl_component_list {
 public:
  // `component` must outlive the list or be removed first.
  void add(kesl_component& component) { components_.push_back(&component); }
  void remove(kesl_component& component);

  // In the order they were added.
  void start_all();
  void record_geometry_all();
  // In reverse order, and only once after each start_all: what started
  // last may depend on what started before it.
  void stop_all();

  std::size_t size() const { return components_.size(); }

 private:
  std::vector<kesl_component*> components_;
  bool started_ = false;
};
