// The SDK stand-ins on their own: module initialisation registry and entry count, the
// class factory's creation rules and Unicode class information, the UTF-16 conversion
// and the audio effect base.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "base/source/fobject.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "sdk/audio_effect.h"
#include "sdk/module_init.h"
#include "sdk/plugin_factory.h"
#include "sdk/utf16.h"

namespace Tindral::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The list is built on the first call, so every caller, from the registered callbacks to the test
// body, shares one log. Entries stay until a test clears them.
std::vector<std::string>& calls() {
  static std::vector<std::string> list;
  return list;
}

// Registered while the program's static objects are constructed, before any test runs. The number
// sets the order, smallest first, and equal numbers keep their declaration order: 5, 1, 1 here
// runs as "init early", "init early 2", "init late". Swapping the two early ones would change the
// expected list.
const sdk::ModuleInitializer kLateInit([] { calls().push_back("init late"); }, 5);
const sdk::ModuleInitializer kEarlyInit([] { calls().push_back("init early"); }, 1);
const sdk::ModuleInitializer kEarlyInit2([] { calls().push_back("init early 2"); }, 1);
// Terminators also run from the smallest number up, not in reverse of the initialisers: 1 before
// 5, so "exit early" comes first.
const sdk::ModuleTerminator kLateExit([] { calls().push_back("exit late"); }, 5);
const sdk::ModuleTerminator kEarlyExit([] { calls().push_back("exit early"); }, 1);

TEST(ModuleInit, RunsInitialisersOnTheFirstEntryAndTerminatorsOnTheLastExit) {
  calls().clear();
  // The count belongs to the whole process. An entry left open elsewhere would keep the first call
  // below from being the first entry, and no initialiser would run.
  ASSERT_EQ(sdk::moduleEntryCount(), 0);
  EXPECT_TRUE(sdk::initModule());
  EXPECT_TRUE(sdk::initModule());
  EXPECT_EQ(calls(), (std::vector<std::string>{"init early", "init early 2", "init late"}));
  EXPECT_TRUE(sdk::exitModule());
  // One of the two entries is still open, so the log holds just the three initialiser lines.
  EXPECT_EQ(calls().size(), 3u);
  EXPECT_TRUE(sdk::exitModule());
  EXPECT_EQ(calls(),
            (std::vector<std::string>{"init early", "init early 2", "init late", "exit early", "exit late"}));
  // An exit without an entry is refused and does not stop the next entry from running
  // the initialisers again.
  EXPECT_FALSE(sdk::exitModule());
  // The refused exit leaves the count at 0 rather than -1, so the next entry counts as a first one
  // again.
  EXPECT_EQ(sdk::moduleEntryCount(), 0);
  calls().clear();
  EXPECT_TRUE(sdk::initModule());
  EXPECT_EQ(calls().size(), 3u);
  // Balances the entry above, so the count is back at 0 for whatever runs next in this process.
  EXPECT_TRUE(sdk::exitModule());
}

TEST(ModuleInit, KnowsTheFolderOfTheFileItIsLinkedInto) {
  char self[PATH_MAX] = {};
  // readlink writes no terminator. The zeroed buffer and the one byte held back keep the path a
  // valid C string.
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  EXPECT_EQ(std::filesystem::path(sdk::moduleFolder()), std::filesystem::path(self).parent_path());
}

// Reports its own destruction through the caller's flag, which must outlive the object.
struct Probe : public FObject {
  explicit Probe(bool* destroyed) : destroyed_(destroyed) {}
  ~Probe() override { *destroyed_ = true; }
  bool* destroyed_;
};

// At file scope because the factory takes a plain function with no captures. All probes share it,
// so a test resets it before each release or failed creation it wants to observe.
bool gProbeDestroyed = false;
FUnknown* makeProbe(void*) {
  return static_cast<FObject*>(new Probe(&gProbeDestroyed));
}
FUnknown* outOfMemory(void*) {
  return nullptr;
}

// Only the first word of the id varies, so two calls with the same word describe the same class
// whatever their names.
PClassInfo2 classInfo(uint32 word, const char* name) {
  const FUID id(word, 1, 2, 3);
  TUID cid;
  id.toTUID(cid);
  return PClassInfo2(cid, PClassInfo::kManyInstances, "Test Class", name, 0, "", "", "1.0", "VST 3.7.2");
}

TEST(PluginFactory, CreatesOnlyRegisteredClassesAsTheAskedInterface) {
  auto factory = owned(
      new sdk::CPluginFactory(PFactoryInfo("Vendor", "https://vendor.example", "", PFactoryInfo::kUnicode)));
  EXPECT_TRUE(factory->registerClass(classInfo(1, "Probe"), &makeProbe));
  EXPECT_FALSE(factory->registerClass(classInfo(1, "Again"), &makeProbe));  // id taken
  EXPECT_FALSE(factory->registerClass(classInfo(3, "None"), nullptr));
  EXPECT_TRUE(factory->registerClass(classInfo(2, "Empty"), &outOfMemory));
  // Two of the four registrations were refused and take no index: "Probe" is class 0 and "Empty"
  // is class 1.
  EXPECT_EQ(factory->countClasses(), 2);

  PClassInfo2 probe;
  factory->getClassInfo2(0, &probe);
  void* obj = nullptr;
  ASSERT_EQ(factory->createInstance(probe.cid, FUnknown::iid, &obj), kResultOk);
  gProbeDestroyed = false;
  static_cast<FUnknown*>(obj)->release();
  EXPECT_TRUE(gProbeDestroyed);  // the caller held the only reference

  // Asked for an interface it lacks, the new object is destroyed and nothing returned.
  gProbeDestroyed = false;
  // A non-null start value, so the null check below proves that the factory cleared the pointer
  // itself.
  obj = reinterpret_cast<void*>(1);
  EXPECT_EQ(factory->createInstance(probe.cid, IComponent::iid, &obj), kNoInterface);
  EXPECT_EQ(obj, nullptr);
  EXPECT_TRUE(gProbeDestroyed);

  PClassInfo2 empty;
  factory->getClassInfo2(1, &empty);
  EXPECT_EQ(factory->createInstance(empty.cid, FUnknown::iid, &obj), kOutOfMemory);
  EXPECT_EQ(obj, nullptr);
  EXPECT_EQ(factory->createInstance(nullptr, FUnknown::iid, &obj), kInvalidArgument);
  EXPECT_EQ(factory->createInstance(probe.cid, FUnknown::iid, nullptr), kInvalidArgument);
  EXPECT_EQ(factory->getClassInfo2(0, nullptr), kInvalidArgument);
  EXPECT_EQ(factory->getFactoryInfo(nullptr), kInvalidArgument);
}

TEST(PluginFactory, ClearsTheModulePointerWhenTheLastReferenceGoes) {
  sdk::CPluginFactory* slot = new sdk::CPluginFactory(PFactoryInfo("V", "", "", 0));
  // The factory gets the address of the very variable that points to it. The count goes 1, 2, 1,
  // 0, and only the last step nulls the variable.
  slot->clearOnDestruction(&slot);
  slot->addRef();
  slot->release();
  EXPECT_NE(slot, nullptr);
  slot->release();
  EXPECT_EQ(slot, nullptr);
}

TEST(PluginFactory, GivesClassInformationInUtf16) {
  auto factory = owned(new sdk::CPluginFactory(PFactoryInfo("V", "", "", PFactoryInfo::kUnicode)));
  // "Tindräl ☃ 𝄞": two-, three- and four-byte sequences.
  factory->registerClass(classInfo(1, "Tindr\xC3\xA4l \xE2\x98\x83 \xF0\x9D\x84\x9E"), &makeProbe);
  PClassInfoW info;
  ASSERT_EQ(factory->getClassInfoUnicode(0, &info), kResultOk);
  // The last character lies above U+FFFF and becomes a surrogate pair, two units for one
  // character.
  const std::u16string expected = u"Tindr\u00E4l \u2603 \U0001D11E";
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info.name)), expected);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info.version)), u"1.0");
  EXPECT_STREQ(info.category, "Test Class");
}

TEST(Utf16, ConvertsBoundedAndReplacesWhatItCannotRead) {
  struct Case {
    const char* text;
    // Limits the bytes read from the text, while the capacity below counts UTF-16 units written,
    // terminator included.
    int32 textSize;
    int32 capacity;
    std::u16string expected;
  };
  // With capacity 4, "ab" plus a pair would need 2 + 2 + 1 = 5 units, so the pair goes. Invalid
  // bytes give one replacement each (two for the overlong form, three for the surrogate), but a
  // valid start cut short gives a single one.
  const Case cases[] = {
      {"plain", 64, 64, u"plain"},
      {"cut here", 3, 64, u"cut"},           // no terminator within the field
      {"abcdef", 64, 4, u"abc"},             // room for three and the terminator
      {"ab\xF0\x9D\x84\x9E", 64, 4, u"ab"},  // a pair that would not fit is dropped whole
      {"a\xFF"
       "b",
       64, 64,
       u"a\uFFFD"
       "b"},                                            // not UTF-8
      {"a\xC3", 64, 64, u"a\uFFFD"},                    // cut sequence
      {"\xC0\xAF", 64, 64, u"\uFFFD\uFFFD"},            // overlong form
      {"\xED\xA0\x80", 64, 64, u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\xE2\x98\x83", 2, 64, u"\uFFFD"},               // sequence cut by the field size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char16 out[64];
    // Filled with non-zero units so that a missing terminator shows up as extra characters in the
    // comparison.
    std::memset(out, 0x55, sizeof out);
    sdk::utf8ToUtf16(c.text, c.textSize, out, c.capacity);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(out)), c.expected);
  }
}

class Effect : public sdk::AudioEffect {
 public:
  Effect() {
    addAudioInput(STR16("In"), SpeakerArr::kStereo);
    addAudioOutput(STR16("Out"), SpeakerArr::kStereo);
    addEventInput(STR16("Events"));
  }
};

TEST(AudioEffect, KeepsBusesSetupAndAnswersItsInterfaces) {
  auto effect = owned(new Effect());
  SpeakerArrangement mono = SpeakerArr::kMono;
  SpeakerArrangement stereo = SpeakerArr::kStereo;
  // One arrangement per existing bus is accepted, and the input changes from the stereo set in the
  // constructor to mono.
  EXPECT_EQ(effect->setBusArrangements(&mono, 1, &stereo, 1), kResultTrue);
  SpeakerArrangement arr = 0;
  EXPECT_EQ(effect->getBusArrangement(kInput, 0, arr), kResultTrue);
  EXPECT_EQ(arr, SpeakerArr::kMono);
  EXPECT_EQ(effect->setBusArrangements(nullptr, 0, &stereo, 1), kResultFalse);  // bus count differs
  EXPECT_NE(effect->getBusArrangement(kOutput, 1, arr), kResultTrue);
  EXPECT_EQ(effect->getBusCount(kEvent, kInput), 1);

  ProcessSetup setup{kOffline, kSample32, 333, 88200.0};
  EXPECT_EQ(effect->setupProcessing(setup), kResultOk);
  // Block size and rate both differ from the accepted setup, so keeping either from this refused
  // one would show below.
  ProcessSetup wide{kRealtime, kSample64, 64, 22050.0};
  EXPECT_EQ(effect->setupProcessing(wide), kResultFalse);
  EXPECT_EQ(effect->processSetup().sampleRate, 88200.0);  // the refused setup is not kept
  EXPECT_EQ(effect->processSetup().maxSamplesPerBlock, 333);

  for (const FUID* iid : {&IAudioProcessor::iid, &IProcessContextRequirements::iid, &IComponent::iid,
                          &IPluginBase::iid, &IConnectionPoint::iid, &FUnknown::iid}) {
    void* obj = nullptr;
    TUID id;
    iid->toTUID(id);
    ASSERT_EQ(effect->queryInterface(id, &obj), kResultOk);
    // Each successful query adds a reference. Without this release the effect would outlive its
    // owner.
    static_cast<FUnknown*>(obj)->release();
  }
  void* obj = nullptr;
  EXPECT_EQ(effect->queryInterface(IEditController::iid, &obj), kNoInterface);
}

}  // namespace
}  // namespace Tindral::test
