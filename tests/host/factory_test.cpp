// The module as a host's scan sees it: exports, factory information, class information.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "tests/host/plugin_host.h"
#include "tests/support/host_strings.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// "VST 3.x.y" with whole numbers x and y and nothing after them.
bool isVst3Version(const char* text) {
  unsigned minor = 0;
  unsigned patch = 0;
  int end = 0;
  // sscanf does not count %n, so 2 means both numbers were read, and only then is end known to be
  // set. For "VST 3.7.12" end becomes 10 and text[10] is the terminator; for "VST 3.7.1b" it stops
  // at the b and the check fails. %u accepts a sign, so signs are ruled out separately.
  return std::sscanf(text, "VST 3.%u.%u%n", &minor, &patch, &end) == 2 && text[end] == 0 &&
         std::strchr(text, '-') == nullptr && std::strchr(text, '+') == nullptr;
}

TEST(Factory, AnnouncesTheVendorAndTheTwoClasses) {
  PluginModule module;
  ASSERT_TRUE(module.loaded()) << module.error();
  IPluginFactory* factory = module.factory();

  PFactoryInfo info;
  ASSERT_EQ(factory->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Brellic Studios");
  EXPECT_STRNE(info.url, "");
  EXPECT_STREQ(info.email, "");
  EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);

  ASSERT_EQ(factory->countClasses(), 2);
  // FUnknownPtr queries for the interface and releases it at the end of the scope, so neither
  // pointer needs a release here.
  FUnknownPtr<IPluginFactory2> factory2(factory);
  FUnknownPtr<IPluginFactory3> factory3(factory);
  ASSERT_TRUE(factory2);
  ASSERT_TRUE(factory3);
  EXPECT_EQ(factory3->setHostContext(nullptr), kResultOk);

  struct Expected {
    const char* category;
    const char* name;
    uint32 flags;
    const char* subCategories;
  };
  // Rows stand in the factory's index order, processor at 0 and controller at 1. The tests below
  // fetch the classes by the same fixed indices, so a change of order has to be made there too.
  const Expected expected[] = {
      {"Audio Module Class", "Tindral", 1, "Instrument|Synth"},
      {"Component Controller Class", "Tindral Controller", 0, ""},
  };
  for (int32 i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    PClassInfo2 c;
    ASSERT_EQ(factory2->getClassInfo2(i, &c), kResultOk);
    EXPECT_EQ(c.cardinality, PClassInfo::kManyInstances);
    EXPECT_STREQ(c.category, expected[i].category);
    EXPECT_STREQ(c.name, expected[i].name);
    EXPECT_EQ(c.classFlags, expected[i].flags);
    EXPECT_STREQ(c.subCategories, expected[i].subCategories);
    // The class entry leaves its vendor empty; the name is given once, in the factory information
    // checked above.
    EXPECT_STREQ(c.vendor, "");
    EXPECT_STREQ(c.version, "0.5");
    EXPECT_STREQ(c.sdkVersion, kVstVersionString);
    EXPECT_TRUE(isVst3Version(c.sdkVersion)) << c.sdkVersion;

    // The older and the Unicode forms agree with it.
    PClassInfo plain;
    ASSERT_EQ(factory->getClassInfo(i, &plain), kResultOk);
    // A class id is 16 raw bytes that may include zeros, so it is compared as memory and not as a
    // string.
    EXPECT_EQ(std::memcmp(plain.cid, c.cid, sizeof(TUID)), 0);
    EXPECT_STREQ(plain.name, c.name);
    PClassInfoW wide;
    ASSERT_EQ(factory3->getClassInfoUnicode(i, &wide), kResultOk);
    EXPECT_EQ(std::memcmp(wide.cid, c.cid, sizeof(TUID)), 0);
    EXPECT_EQ(narrow(wide.name), c.name);
    EXPECT_EQ(narrow(wide.version), "0.5");
    EXPECT_EQ(narrow(wide.sdkVersion), c.sdkVersion);
    // Even in the Unicode structure the subcategories are plain char, so they need no conversion.
    EXPECT_STREQ(wide.subCategories, c.subCategories);
  }
  PClassInfo2 beyond;
  // With two classes the valid indices are 0 and 1, so these are the nearest ones outside on
  // either side. Any code but success will do.
  EXPECT_NE(factory2->getClassInfo2(2, &beyond), kResultOk);
  EXPECT_NE(factory2->getClassInfo2(-1, &beyond), kResultOk);

  PClassInfo2 processorClass;
  PClassInfo2 controllerClass;
  factory2->getClassInfo2(0, &processorClass);
  factory2->getClassInfo2(1, &controllerClass);
  // A host creates objects by class id alone, so two classes sharing one could not be told apart.
  EXPECT_NE(std::memcmp(processorClass.cid, controllerClass.cid, sizeof(TUID)), 0);
}

TEST(Factory, OnlyTheEntryPointsAreExported) {
  PluginModule module;
  ASSERT_TRUE(module.loaded()) << module.error();
  // The host calls GetPluginFactory for the factory; ModuleEntry and ModuleExit are the Linux
  // calls after loading and before unloading.
  EXPECT_NE(module.symbol("GetPluginFactory"), nullptr);
  EXPECT_NE(module.symbol("ModuleEntry"), nullptr);
  EXPECT_NE(module.symbol("ModuleExit"), nullptr);
  // Windows names and internal symbols are not visible.
  EXPECT_EQ(module.symbol("InitDll"), nullptr);
  // Mangled C++ names: the constructor of Tindral::Engine here, Steinberg::FObject::release below.
  // Several plug-ins in one process may each carry their own copy of the SDK, so such names should
  // stay inside the module.
  EXPECT_EQ(module.symbol("_ZN7Tindral6EngineC1Ev"), nullptr);
  EXPECT_EQ(module.symbol("_ZN9Steinberg7FObject7releaseEv"), nullptr);
}

TEST(Factory, IsOneObjectPerModuleUntilItsLastRelease) {
  PluginModule module;
  ASSERT_TRUE(module.loaded()) << module.error();
  auto getFactory = reinterpret_cast<GetFactoryProc>(module.symbol("GetPluginFactory"));
  IPluginFactory* again = getFactory();
  EXPECT_EQ(again, module.factory());
  // The repeated call handed out a counted reference to the same object. It is given back here, or
  // the full release below would leave the old factory alive and no new one would be tested.
  again->release();

  // A host that releases the factory completely gets a working new one.
  module.releaseFactory();
  ASSERT_TRUE(module.acquireFactory());
  EXPECT_EQ(module.factory()->countClasses(), 2);
  // Creating a whole instance shows that the new factory can build objects, not just list them. It
  // is declared after the module and so is destroyed before it.
  PluginInstance instance(module.factory());
  EXPECT_TRUE(instance.valid()) << instance.error();
}

TEST(Factory, CreatesEachClassAsItsInterfacesOnly) {
  PluginModule module;
  ASSERT_TRUE(module.loaded()) << module.error();
  IPluginFactory* factory = module.factory();
  PClassInfo processorClass;
  PClassInfo controllerClass;
  factory->getClassInfo(0, &processorClass);
  factory->getClassInfo(1, &controllerClass);

  void* obj = nullptr;
  ASSERT_EQ(factory->createInstance(processorClass.cid, IComponent::iid, &obj), kResultOk);
  // The void pointer holds exactly the interface that was asked for, so it may only be cast to
  // that type. Other interfaces of the object are reached by query.
  auto* component = static_cast<IComponent*>(obj);
  TUID named;
  ASSERT_EQ(component->getControllerClassId(named), kResultTrue);
  // A host finds the controller to create through this id, so it must equal the one the factory
  // lists for class 1.
  EXPECT_EQ(std::memcmp(named, controllerClass.cid, sizeof(TUID)), 0);
  // Each temporary pointer drops its reference at the end of its statement, which leaves only the
  // one from createInstance for the release below.
  EXPECT_TRUE(FUnknownPtr<IAudioProcessor>(component));
  EXPECT_TRUE(FUnknownPtr<IProcessContextRequirements>(component));
  EXPECT_TRUE(FUnknownPtr<IConnectionPoint>(component));
  component->release();

  ASSERT_EQ(factory->createInstance(processorClass.cid, IAudioProcessor::iid, &obj), kResultOk);
  static_cast<IAudioProcessor*>(obj)->release();

  ASSERT_EQ(factory->createInstance(controllerClass.cid, IEditController::iid, &obj), kResultOk);
  auto* controller = static_cast<IEditController*>(obj);
  EXPECT_TRUE(FUnknownPtr<IMidiMapping>(controller));
  EXPECT_TRUE(FUnknownPtr<IEditController2>(controller));
  EXPECT_TRUE(FUnknownPtr<IUnitInfo>(controller));
  EXPECT_TRUE(FUnknownPtr<IConnectionPoint>(controller));
  // Processor and controller are separate objects; a controller that also answered as a processor
  // would blur the two.
  EXPECT_FALSE(FUnknownPtr<IAudioProcessor>(controller));
  controller->release();

  // A wrong interface or class gives no object.
  obj = reinterpret_cast<void*>(1);
  // The pointer starts as a non-null marker, so the null check below proves that the failed call
  // cleared it. The class exists here, but IComponent belongs to the other one.
  EXPECT_NE(factory->createInstance(controllerClass.cid, IComponent::iid, &obj), kResultOk);
  EXPECT_EQ(obj, nullptr);
  TUID unknown = {};
  // The marker is set again because the call before has already nulled the pointer.
  obj = reinterpret_cast<void*>(1);
  EXPECT_NE(factory->createInstance(unknown, IComponent::iid, &obj), kResultOk);
  EXPECT_EQ(obj, nullptr);
}

}  // namespace
}  // namespace Tindral::test
