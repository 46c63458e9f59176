// The bundle's moduleinfo.json says what the loaded factory says: a host that lists the
// plug-in from the file alone sees the same vendor and classes as one that loads it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "pluginterfaces/base/ipluginbase.h"
#include "tests/host/plugin_host.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using nlohmann::json;

// Contents/x86_64-linux/Tindral.so -> Contents/Resources/moduleinfo.json
std::string moduleInfoPath() {
  std::string path = bundleBinaryPath();
  // The search runs from the end, so a folder of the same name higher up in the build path is not
  // taken for the one inside the bundle. What remains ends in "/Contents".
  path.resize(path.rfind("/x86_64-linux/"));
  return path + "/Resources/moduleinfo.json";
}

std::string hexOf(const TUID id) {
  std::string text;
  for (int i = 0; i < 16; ++i) {
    char byte[3];
    // The cast matters where char is signed: the byte 0xAB would widen to FFFFFFAB, and the
    // three-character buffer would keep "FF" instead of "AB".
    std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned char>(id[i]));
    text += byte;
  }
  return text;
}

std::vector<std::string> splitCategories(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  // An empty text gives no parts at all, and "A|B" gives "A" and "B" in that order.
  for (std::string part; std::getline(stream, part, '|');) parts.push_back(part);
  return parts;
}

TEST(ModuleInfo, SaysWhatTheLoadedFactoryReports) {
  std::ifstream file(moduleInfoPath());
  ASSERT_TRUE(file) << moduleInfoPath() << " is missing";
  // With exceptions switched off, bad JSON comes back as a discarded value, which the next
  // assertion reports.
  const json info = json::parse(file, nullptr, false);
  ASSERT_FALSE(info.is_discarded()) << "moduleinfo.json is not valid JSON";

  PluginModule module;
  ASSERT_TRUE(module.loaded()) << module.error();
  // Declared after the module, so this reference is released before the module unloads.
  FUnknownPtr<IPluginFactory2> factory(module.factory());
  ASSERT_TRUE(factory);

  EXPECT_EQ(info.at("Name"), "Tindral");  // the bundle is Tindral.vst3
  PFactoryInfo factoryInfo;
  ASSERT_EQ(factory->getFactoryInfo(&factoryInfo), kResultOk);
  const json& fi = info.at("Factory Info");
  EXPECT_EQ(fi.at("Vendor"), factoryInfo.vendor);
  EXPECT_EQ(fi.at("URL"), factoryInfo.url);
  EXPECT_EQ(fi.at("E-Mail"), factoryInfo.email);
  // The comparison with zero makes a bool, since a JSON true never equals a plain number such as
  // the masked flag.
  EXPECT_EQ(fi.at("Flags").at("Unicode"), (factoryInfo.flags & PFactoryInfo::kUnicode) != 0);
  EXPECT_EQ(fi.at("Flags").at("Classes Discardable"),
            (factoryInfo.flags & PFactoryInfo::kClassesDiscardable) != 0);
  EXPECT_EQ(fi.at("Flags").at("Component Non Discardable"),
            (factoryInfo.flags & PFactoryInfo::kComponentNonDiscardable) != 0);

  const json& classes = info.at("Classes");
  // An assertion, because the loop uses the factory's indexes on the file's list. The file must
  // therefore list the classes in the factory's order.
  ASSERT_EQ(classes.size(), static_cast<size_t>(factory->countClasses()));
  for (int32 i = 0; i < factory->countClasses(); ++i) {
    SCOPED_TRACE(i);
    PClassInfo2 reported;
    ASSERT_EQ(factory->getClassInfo2(i, &reported), kResultOk);
    const json& entry = classes.at(static_cast<size_t>(i));
    EXPECT_EQ(entry.at("CID"), hexOf(reported.cid));
    EXPECT_EQ(entry.at("Category"), reported.category);
    EXPECT_EQ(entry.at("Name"), reported.name);
    // A class may leave its vendor empty, and the file must then name the factory's vendor.
    EXPECT_EQ(entry.at("Vendor"), reported.vendor[0] != 0 ? reported.vendor : factoryInfo.vendor);
    EXPECT_EQ(entry.at("Version"), reported.version);
    EXPECT_EQ(entry.at("SDKVersion"), reported.sdkVersion);
    EXPECT_EQ(entry.at("Sub Categories").get<std::vector<std::string>>(),
              splitCategories(reported.subCategories));
    EXPECT_EQ(entry.at("Class Flags"), reported.classFlags);
    EXPECT_EQ(entry.at("Cardinality"), reported.cardinality);
    // Each class carries the same version as the module as a whole.
    EXPECT_EQ(entry.at("Version"), info.at("Version"));
  }
}

}  // namespace
}  // namespace Tindral::test
