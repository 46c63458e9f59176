// CPluginFactory: class information and instance creation.
#include "sdk/plugin_factory.h"

#include <cstring>

#include "sdk/utf16.h"

namespace Tindral::sdk {

using namespace Steinberg;

// Keeps the registered classes and makes objects of them for the host. registerClass fills the
// list; registration and createInstance both look ids up through find, while the class information
// calls read the same entries by index, in registration order. References are counted, and the
// destructor that follows the last release clears the pointer given to clearOnDestruction.
CPluginFactory::CPluginFactory(const PFactoryInfo& info)
    : factoryInfo_(info){FUNKNOWN_CTOR}

      CPluginFactory::~CPluginFactory() {
  // The comparison leaves the slot alone when another factory has been stored there since.
  if (slot_ != nullptr && *slot_ == this) *slot_ = nullptr;
}

IMPLEMENT_REFCOUNT(CPluginFactory)

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID _iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  // Each QUERY_INTERFACE adds a reference and returns from the method when the id matches, so the
  // lines after the four are reached only for an unknown id.
  QUERY_INTERFACE(_iid, obj, IPluginFactory::iid, IPluginFactory)
  QUERY_INTERFACE(_iid, obj, IPluginFactory2::iid, IPluginFactory2)
  QUERY_INTERFACE(_iid, obj, IPluginFactory3::iid, IPluginFactory3)
  QUERY_INTERFACE(_iid, obj, FUnknown::iid, IPluginFactory)
  *obj = nullptr;
  return kNoInterface;
}

bool CPluginFactory::registerClass(const PClassInfo2& info, CreateFunction create, void* context) {
  // For a class id registered twice the first entry stays and the second call gets false.
  if (create == nullptr || find(info.cid) != nullptr) return false;
  // Growing the vector may move its entries, so a pointer from find holds only until the next
  // registration.
  classes_.push_back(ClassEntry{info, create, context});
  return true;
}

bool CPluginFactory::isClassRegistered(const FUID& cid) const {
  TUID id;
  cid.toTUID(id);
  return find(id) != nullptr;
}

const CPluginFactory::ClassEntry* CPluginFactory::find(const TUID cid) const {
  for (const ClassEntry& entry : classes_) {
    if (std::memcmp(entry.info.cid, cid, sizeof(TUID)) == 0) return &entry;
  }
  return nullptr;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info) {
  if (info == nullptr) return kInvalidArgument;
  std::memcpy(info, &factoryInfo_, sizeof(PFactoryInfo));
  return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses() {
  return static_cast<int32>(classes_.size());
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info) {
  if (info == nullptr || index < 0 || index >= countClasses()) return kInvalidArgument;
  // PClassInfo has room for just these four fields; class flags, sub-categories, vendor and
  // versions need one of the newer calls.
  const PClassInfo2& source = classes_[static_cast<size_t>(index)].info;
  *info = PClassInfo(source.cid, source.cardinality, source.category, source.name);
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
  if (info == nullptr || index < 0 || index >= countClasses()) return kInvalidArgument;
  std::memcpy(info, &classes_[static_cast<size_t>(index)].info, sizeof(PClassInfo2));
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
  if (info == nullptr || index < 0 || index >= countClasses()) return kInvalidArgument;
  const PClassInfo2& source = classes_[static_cast<size_t>(index)].info;
  *info = PClassInfoW();
  std::memcpy(info->cid, source.cid, sizeof(TUID));
  info->cardinality = source.cardinality;
  // Category and sub-categories stay 8-bit text in PClassInfoW, so they are copied as bytes; name,
  // vendor and both versions are converted.
  std::memcpy(info->category, source.category, sizeof(info->category));
  utf8ToUtf16(source.name, PClassInfo::kNameSize, info->name, PClassInfo::kNameSize);
  info->classFlags = source.classFlags;
  std::memcpy(info->subCategories, source.subCategories, sizeof(info->subCategories));
  utf8ToUtf16(source.vendor, PClassInfo2::kVendorSize, info->vendor, PClassInfoW::kVendorSize);
  utf8ToUtf16(source.version, PClassInfo2::kVersionSize, info->version, PClassInfoW::kVersionSize);
  utf8ToUtf16(source.sdkVersion, PClassInfo2::kVersionSize, info->sdkVersion, PClassInfoW::kVersionSize);
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  if (cid == nullptr || iid == nullptr) return kInvalidArgument;

  TUID classId;
  // The id arrives as a char pointer but is 16 raw bytes that may include zeros, so it is copied
  // by size and not as a string.
  std::memcpy(classId, cid, sizeof(TUID));
  const ClassEntry* entry = find(classId);
  if (entry == nullptr) return kNoInterface;

  FUnknown* instance = entry->create(entry->context);
  if (instance == nullptr) return kOutOfMemory;

  TUID interfaceId;
  std::memcpy(interfaceId, iid, sizeof(TUID));
  void* answer = nullptr;
  const tresult result = instance->queryInterface(interfaceId, &answer);
  // The creation reference goes either way: on success the caller holds the reference
  // that queryInterface added, on failure the object is destroyed here.
  instance->release();
  if (result != kResultOk || answer == nullptr) return kNoInterface;
  *obj = answer;
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown* context) {
  // The smart pointer adds a reference to the new context and releases the previous one; null just
  // lets go.
  hostContext_ = context;
  return kResultOk;
}

}  // namespace Tindral::sdk
