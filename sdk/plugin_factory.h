// CPluginFactory: the class factory a VST 3 module hands to the host. Holds the module's
// PFactoryInfo and the registered classes (PClassInfo2 plus a creation function each),
// answers IPluginFactory, IPluginFactory2 and IPluginFactory3, and creates instances.
// Reference counted; classes are registered before the factory is handed out.
//
// Threads: the host's main thread; createInstance may also come from other threads once
// registration is done (it only reads the class list).
#pragma once

#include <vector>

#include "pluginterfaces/base/funknown.h"
#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/base/smartpointer.h"

namespace Tindral::sdk {

class CPluginFactory : public Steinberg::IPluginFactory3 {
 public:
  // Creates one object with one reference held by the caller, or returns null (out of
  // memory). `context` is the value given at registration.
  using CreateFunction = Steinberg::FUnknown* (*)(void* context);

  explicit CPluginFactory(const Steinberg::PFactoryInfo& info);
  virtual ~CPluginFactory();

  CPluginFactory(const CPluginFactory&) = delete;
  CPluginFactory& operator=(const CPluginFactory&) = delete;

  // Adds a class; false when the creation function is missing or the class id is taken.
  bool registerClass(const Steinberg::PClassInfo2& info, CreateFunction create, void* context = nullptr);
  bool isClassRegistered(const Steinberg::FUID& cid) const;

  // When set, *slot is cleared as the factory is destroyed if it still points here, so a
  // module-wide pointer never dangles after the host's last release.
  void clearOnDestruction(CPluginFactory** slot) { slot_ = slot; }

  // IPluginFactory
  Steinberg::tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) SMTG_OVERRIDE;
  Steinberg::int32 PLUGIN_API countClasses() SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API getClassInfo(Steinberg::int32 index,
                                             Steinberg::PClassInfo* info) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid,
                                               void** obj) SMTG_OVERRIDE;
  // IPluginFactory2
  Steinberg::tresult PLUGIN_API getClassInfo2(Steinberg::int32 index,
                                              Steinberg::PClassInfo2* info) SMTG_OVERRIDE;
  // IPluginFactory3: the texts that PClassInfoW carries in UTF-16 are converted from
  // the UTF-8 of the registered PClassInfo2.
  Steinberg::tresult PLUGIN_API getClassInfoUnicode(Steinberg::int32 index,
                                                    Steinberg::PClassInfoW* info) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) SMTG_OVERRIDE;

  Steinberg::FUnknown* hostContext() const { return hostContext_; }

  DECLARE_FUNKNOWN_METHODS

 private:
  struct ClassEntry {
    Steinberg::PClassInfo2 info;
    CreateFunction create;
    void* context;
  };

  const ClassEntry* find(const Steinberg::TUID cid) const;

  Steinberg::PFactoryInfo factoryInfo_;
  std::vector<ClassEntry> classes_;
  Steinberg::IPtr<Steinberg::FUnknown> hostContext_;
  CPluginFactory** slot_ = nullptr;
};

}  // namespace Tindral::sdk
