// Shared pieces of the controller tests: a fresh home folder per test, an initialized
// controller, byte streams, and a component handler that records the edits it receives.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/source/fobject.h"
#include "base/source/fstreamer.h"
#include "plugin/controller.h"
#include "public.sdk/source/common/memorystream.h"

namespace Tindral::test {

namespace fs = std::filesystem;

// Remembers one environment variable and puts it back on destruction.
class SavedEnv {
 public:
  explicit SavedEnv(const char* name) : name_(name) {
    if (const char* value = std::getenv(name)) value_ = value;
  }
  ~SavedEnv() {
    if (value_)
      ::setenv(name_, value_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  SavedEnv(const SavedEnv&) = delete;
  SavedEnv& operator=(const SavedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> value_;
};

inline void writeFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  ASSERT_TRUE(out.good()) << path;
}

inline std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test gets its own empty home folder: HOME points at root/home and XDG_CONFIG_HOME at
// root/config (which holds no user-dirs.dirs), so presets live in home/Documents.
class TempHomeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "tindral-plugin-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    home_ = root_ / "home";
    config_ = root_ / "config";
    fs::create_directories(home_);
    fs::create_directories(config_);
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path presetDir() const { return home_ / "Documents" / "Tindral Presets"; }

  SavedEnv savedHome_{"HOME"};
  SavedEnv savedConfig_{"XDG_CONFIG_HOME"};
  fs::path root_;
  fs::path home_;
  fs::path config_;
};

// A controller after initialize, terminated when the test ends.
class ControllerTest : public TempHomeTest {
 protected:
  void SetUp() override {
    TempHomeTest::SetUp();
    controller_ = Steinberg::owned(new Controller());
    ASSERT_EQ(controller_->initialize(nullptr), Steinberg::kResultOk);
  }
  void TearDown() override {
    if (controller_) controller_->terminate();
    controller_ = nullptr;
    TempHomeTest::TearDown();
  }

  double value(int32_t id) const {
    return controller_->getParamNormalized(static_cast<Steinberg::Vst::ParamID>(id));
  }
  void set(int32_t id, double v) {
    controller_->setParamNormalized(static_cast<Steinberg::Vst::ParamID>(id), v);
  }

  Steinberg::IPtr<Controller> controller_;
};

// A stream holding the given bytes, positioned at its start.
inline Steinberg::IPtr<Steinberg::MemoryStream> streamOf(const std::string& bytes) {
  auto stream = Steinberg::owned(new Steinberg::MemoryStream());
  Steinberg::int32 written = 0;
  if (!bytes.empty())
    stream->write(const_cast<char*>(bytes.data()), static_cast<Steinberg::int32>(bytes.size()), &written);
  stream->seek(0, Steinberg::IBStream::kIBSeekSet, nullptr);
  return stream;
}

inline std::string bytesOf(Steinberg::MemoryStream& stream) {
  return std::string(stream.getData(), static_cast<size_t>(stream.getSize()));
}

// Little-endian byte builder for hand-made state streams.
class Bytes {
 public:
  Bytes& i32(int32_t v) { return raw(&v, sizeof v); }
  Bytes& f64(double v) { return raw(&v, sizeof v); }
  Bytes& text(const std::string& s) {
    bytes_ += s;
    return *this;
  }
  const std::string& str() const { return bytes_; }

 private:
  Bytes& raw(const void* p, size_t n) {
    static_assert(std::endian::native == std::endian::little);
    bytes_.append(static_cast<const char*>(p), n);
    return *this;
  }
  std::string bytes_;
};

// Stands in for the host's side of the edits: records every begin, perform and end.
class RecordingHandler : public Steinberg::FObject, public Steinberg::Vst::IComponentHandler {
 public:
  struct Edit {
    char kind;  // 'b' begin, 'p' perform, 'e' end
    Steinberg::Vst::ParamID id;
    double value;
  };
  std::vector<Edit> edits;

  Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override {
    edits.push_back({'b', id, 0.0});
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                            Steinberg::Vst::ParamValue v) override {
    edits.push_back({'p', id, v});
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override {
    edits.push_back({'e', id, 0.0});
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32) override { return Steinberg::kResultOk; }

  OBJ_METHODS(RecordingHandler, FObject)
  DEFINE_INTERFACES
  DEF_INTERFACE(IComponentHandler)
  END_DEFINE_INTERFACES(FObject)
  REFCOUNT_METHODS(FObject)
};

}  // namespace Tindral::test
