// The libraries form layers, and code may use only its own layer and those
// below it, so a lower library builds, links and is tested without anything
// above it:
//
//   app
//   display  session  updater  speech
//   config   kesl_rpc  widgets  audio
//   core
//
// Audio sits beside the configuration: it decodes and mixes on top of core
// alone, and whatever keeps its sound pack current (the updater, with its
// network code) is composed above it by the main window.
//
// These tests read the sources: every #include in a library folder and every
// link dependency in its CMakeLists.txt must point down (or sideways).

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::map<std::string, int>& layer_of_folder() {
  static const std::map<std::string, int> layers = {
      {"core", 0},    {"config", 1},  {"kesl_rpc", 1}, {"widgets", 1}, {"display", 2},
      {"session", 2}, {"audio", 1},   {"updater", 2},  {"speech", 2}, {"app", 3},
  };
  return layers;
}

// Folders with code that is not part of the client's libraries and may use any of them.
bool outside_the_layers(const std::string& folder) {
  return folder == "tests" || folder == "bench" || folder == "fuzz" || folder == "tools";
}

int layer(const std::string& folder) {
  const auto found = layer_of_folder().find(folder);
  return found == layer_of_folder().end() ? -1 : found->second;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string first_component(const std::string& path) { return path.substr(0, path.find('/')); }

bool is_source(const fs::path& path) {
  const std::string ext = path.extension().string();
  return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".inc";
}

// "kesl_rpc/socket_registry.h:16 includes app/main_loop.h" for each include
// of a header in a folder of a higher layer. Includes are project-root
// relative; one that climbs out of its folder ("../app/x.h") is resolved first.
std::vector<std::string> upward_includes(const fs::path& root) {
  static const std::regex include_line(R"(^\s*#\s*include\s*[<"]([^">]+)[">])");
  std::vector<std::string> found;
  for (const auto& [folder, own_layer] : layer_of_folder()) {
    if (!fs::is_directory(root / folder)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      if (!entry.is_regular_file() || !is_source(entry.path())) continue;
      const std::string relative = entry.path().lexically_relative(root).generic_string();
      std::istringstream lines(read_file(entry.path()));
      std::string line;
      for (int number = 1; std::getline(lines, line); ++number) {
        std::smatch match;
        if (!std::regex_search(line, match, include_line)) continue;
        std::string target = match[1].str();
        if (target.rfind("../", 0) == 0)
          target = (fs::path(relative).parent_path() / target).lexically_normal().generic_string();
        if (layer(first_component(target)) > own_layer)
          found.push_back(relative + ":" + std::to_string(number) + " includes " + target);
      }
    }
  }
  return found;
}

// One call in a CMakeLists.txt: the command and its whitespace-separated arguments.
struct cmake_call {
  std::string command;
  std::vector<std::string> args;
};

std::vector<cmake_call> cmake_calls(const std::string& text) {
  static const std::regex comment("#[^\n]*");
  static const std::regex call(R"(([A-Za-z_]\w*)\s*\(([^()]*)\))");
  const std::string code = std::regex_replace(text, comment, "");
  std::vector<cmake_call> calls;
  for (std::sregex_iterator it(code.begin(), code.end(), call), end; it != end; ++it) {
    cmake_call c{(*it)[1].str(), {}};
    std::istringstream words((*it)[2].str());
    for (std::string word; words >> word;) c.args.push_back(word);
    calls.push_back(std::move(c));
  }
  return calls;
}

// The libraries and executables a folder's CMakeLists.txt defines, and what each links.
struct cmake_target {
  std::string folder;
  std::vector<std::string> links;
};

std::map<std::string, cmake_target> cmake_targets(const fs::path& root, const std::vector<std::string>& folders) {
  std::map<std::string, cmake_target> targets;
  for (const std::string& folder : folders) {
    const fs::path lists = root / folder / "CMakeLists.txt";
    if (!fs::exists(lists)) continue;
    for (const cmake_call& c : cmake_calls(read_file(lists))) {
      if (c.args.empty()) continue;
      const std::string& name = c.args[0];
      if (c.command == "add_library" || c.command == "add_executable") {
        targets[name].folder = folder;
      } else if (c.command == "vellmoor_library") {
        cmake_target& t = targets[name];
        t.folder = folder;
        bool in_deps = false;
        for (std::size_t i = 1; i < c.args.size(); ++i) {
          const std::string& a = c.args[i];
          if (a == "DEPS" || a == "DIR" || a == "SOURCES" || a == "WX")
            in_deps = a == "DEPS";
          else if (in_deps)
            t.links.push_back(a);
        }
      } else if (c.command == "target_link_libraries") {
        cmake_target& t = targets[name];
        for (std::size_t i = 1; i < c.args.size(); ++i)
          if (c.args[i] != "PUBLIC" && c.args[i] != "PRIVATE" && c.args[i] != "INTERFACE")
            t.links.push_back(c.args[i]);
      }
    }
  }
  return targets;
}

std::vector<std::string> top_folders(const fs::path& root) {
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(root))
    if (entry.is_directory()) folders.push_back(entry.path().filename().string());
  return folders;
}

// "session: vellmoor_session links vellmoor_app (app)" for each link that
// points up; "audio2: vellmoor_audio2 has no layer" for a library folder
// missing from the table, so that a new folder cannot slip past the rule.
std::vector<std::string> upward_links(const fs::path& root) {
  std::vector<std::string> folders;
  for (const std::string& folder : top_folders(root))
    if (!outside_the_layers(folder)) folders.push_back(folder);
  const std::map<std::string, cmake_target> targets = cmake_targets(root, folders);
  std::vector<std::string> found;
  for (const auto& [name, target] : targets) {
    if (target.folder.empty()) continue;  // linked to from here, defined elsewhere
    const int own_layer = layer(target.folder);
    if (own_layer < 0) {
      found.push_back(target.folder + ": " + name + " has no layer");
      continue;
    }
    for (const std::string& link : target.links) {
      const auto dep = targets.find(link);
      if (dep == targets.end() || dep->second.folder.empty()) continue;  // outside library
      if (layer(dep->second.folder) > own_layer)
        found.push_back(target.folder + ": " + name + " links " + link + " (" + dep->second.folder + ")");
    }
  }
  return found;
}

// A throw-away source tree for showing that the checks see what they must.
class fixture_tree {
 public:
  fixture_tree() : root_(fs::temp_directory_path() / ("layers_test_" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
  }
  ~fixture_tree() { fs::remove_all(root_); }
  void write(const std::string& path, const std::string& text) {
    fs::create_directories((root_ / path).parent_path());
    std::ofstream(root_ / path, std::ios::binary) << text;
  }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

TEST(layers_point_down, an_include_of_a_higher_folder_is_found_wherever_it_hides) {
  fixture_tree tree;
  tree.write("core/log.h", "#pragma once\n");
  tree.write("kesl_rpc/socket.h",
             "#pragma once\n#include <vector>\n#include \"core/log.h\"\n#include \"app/main_loop.h\"\n");
  tree.write("session/wx/view.cpp", "#include \"display/text.h\"  // beside it: fine\n#  include <app/x.h>\n");
  tree.write("core/table.inc", "// #include \"app/commented_out.h\"\n#include \"../config/keys.h\"\n");
  tree.write("widgets/ok.cpp", "#include \"widgets/ok.h\"\n#include \"core/log.h\"\n");
  tree.write("tests/app/test.cpp", "#include \"app/anything.h\"\n");  // tests may use every layer

  std::vector<std::string> found = upward_includes(tree.root());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{
                       "core/table.inc:2 includes config/keys.h",
                       "kesl_rpc/socket.h:4 includes app/main_loop.h",
                       "session/wx/view.cpp:2 includes app/x.h",
                   }));
}

TEST(layers_point_down, a_link_to_a_higher_library_or_a_library_without_a_layer_is_found) {
  fixture_tree tree;
  tree.write("core/CMakeLists.txt", "vellmoor_library(vellmoor_core DEPS OpenSSL::Crypto)\n");
  tree.write("session/CMakeLists.txt",
             "# vellmoor_library(vellmoor_old DEPS vellmoor_app)\n"
             "vellmoor_library(vellmoor_session DEPS vellmoor_core\n"
             "                 vellmoor_app_wx)\n"
             "target_link_libraries(vellmoor_session PRIVATE vellmoor_display)\n");
  tree.write("display/CMakeLists.txt", "vellmoor_library(vellmoor_display DEPS vellmoor_core)\n");
  tree.write("app/CMakeLists.txt",
             "vellmoor_library(vellmoor_app_wx DIR ${CMAKE_CURRENT_SOURCE_DIR}/wx WX DEPS vellmoor_session)\n"
             "add_executable(vellmoor main.cpp)\ntarget_link_libraries(vellmoor PRIVATE vellmoor_app_wx)\n");
  tree.write("maps/CMakeLists.txt", "vellmoor_library(vellmoor_maps DEPS vellmoor_core)\n");
  tree.write("tests/CMakeLists.txt", "vellmoor_library(vellmoor_test_support DEPS vellmoor_app_wx)\n");

  std::vector<std::string> found = upward_links(tree.root());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::string>{
                       "maps: vellmoor_maps has no layer",
                       "session: vellmoor_session links vellmoor_app_wx (app)",
                   }));
}

TEST(layers_point_down, no_library_includes_a_header_of_a_higher_layer) {
  const fs::path root = VELLMOOR_SOURCE_ROOT;
  ASSERT_TRUE(fs::exists(root / "core" / "log.h")) << root;
  const std::vector<std::string> found = upward_includes(root);
  EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

TEST(layers_point_down, no_library_links_a_library_of_a_higher_layer) {
  const fs::path root = VELLMOOR_SOURCE_ROOT;
  // The checker must see the real libraries, or an empty result proves nothing.
  const std::map<std::string, cmake_target> targets = cmake_targets(root, {"core", "session", "app"});
  ASSERT_TRUE(targets.count("vellmoor_core") && targets.count("vellmoor_session") && targets.count("vellmoor_app_wx"));
  const std::vector<std::string> found = upward_links(root);
  EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

}  // namespace
