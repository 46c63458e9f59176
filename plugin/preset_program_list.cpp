// The program list over the preset entries and its program-change parameter.
#include "plugin/preset_program_list.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/utf8.h"
#include "pluginterfaces/vst/ivstunits.h"

namespace Tindral {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// UTF-8 to the SDK's UTF-16 fields, cut to fit with the terminator.
void toString128(const std::string& utf8Text, String128 out) {
  size_t units = 0;
  size_t i = 0;
  while (i < utf8Text.size()) {
    char32_t c = utf8::decode(utf8Text, i);
    const size_t need = c > 0xFFFF ? 2 : 1;
    // One of the 128 units stays free for the terminator, and a surrogate pair is never split: at
    // units 126 a single unit still fits, but a pair (126 + 2) ends the loop.
    if (units + need >= 128) break;
    if (c > 0xFFFF) {
      // U+1F600 becomes 0xF600 here, whose upper ten bits give 0xD83D and lower ten 0xDE00.
      c -= 0x10000;
      out[units++] = static_cast<TChar>(0xD800 + (c >> 10));
      out[units++] = static_cast<TChar>(0xDC00 + (c & 0x3FF));
    } else {
      out[units++] = static_cast<TChar>(c);
    }
  }
  out[units] = 0;
}

}  // namespace

// Keeps no copy of the names: each conversion asks the list, so after a rescan only the step count
// has to be updated from outside. The list must outlive this object.
class PresetProgramList::ProgramParameter : public Parameter {
 public:
  ProgramParameter(PresetProgramList& list, const ParameterInfo& info) : Parameter(info), list_(list) {}
  void toString(ParamValue normalized, String128 string) const override {
    if (list_.getProgramName(list_.programOf(normalized), string) != kResultOk) string[0] = 0;
  }
  bool fromString(const TChar* string, ParamValue& normalized) const override {
    if (!string) return false;
    String128 name{};
    for (int32 program = 0; program < list_.getCount(); ++program) {
      if (list_.getProgramName(program, name) != kResultOk) continue;
      // The loop stops at the first difference or at the end of the name, so the test below
      // accepts only a whole, case-sensitive match: "Pad" against "Pad 2" stops at 3, where 0 and
      // a space differ. Of duplicate names, the first program wins.
      int32 i = 0;
      while (i < 127 && name[i] != 0 && name[i] == string[i]) ++i;
      if (name[i] == string[i]) {
        normalized = list_.normalizedOf(program);
        return true;
      }
    }
    return false;
  }
  ParamValue toPlain(ParamValue normalized) const override { return list_.programOf(normalized); }
  ParamValue toNormalized(ParamValue plain) const override {
    return list_.normalizedOf(static_cast<int32_t>(std::lround(plain)));
  }

 private:
  PresetProgramList& list_;
};

PresetProgramList::PresetProgramList() : ProgramList(STR16("Presets"), kPresetProgramListId, kRootUnitId) {}

bool PresetProgramList::setEntries(const std::vector<PresetEntry>& entries) {
  StringVector names;
  names.reserve(entries.size());
  for (const PresetEntry& entry : entries) {
    String128 name{};
    toString128(entry.name, name);
    names.emplace_back(name);
  }
  // Compared as converted and cut, so a change in an entry's category or path alone still returns
  // false.
  if (names == programNames) return false;
  programNames = std::move(names);
  programInfos.assign(programNames.size(), StringMap());
  info.programCount = static_cast<int32>(programNames.size());
  // The parameter exists only once getParameter has run; before that, the count set above is
  // enough, as getParameter derives its steps from it.
  if (parameter) parameter->getInfo().stepCount = std::max<int32>(0, info.programCount - 1);
  return true;
}

int32_t PresetProgramList::programOf(ParamValue normalized) const {
  const int32 steps = std::max<int32>(0, info.programCount - 1);
  // With 5 programs there are 4 steps, so 0.6 gives 2.4 and selects program 2. An empty list also
  // gives 0, so the result is not always a valid index.
  return static_cast<int32_t>(std::lround(std::clamp(normalized, 0.0, 1.0) * steps));
}

ParamValue PresetProgramList::normalizedOf(int32_t program) const {
  const int32 steps = std::max<int32>(0, info.programCount - 1);
  // Zero or one program leaves no steps, and the test avoids dividing by zero. With 5 programs,
  // program 3 gives 0.75, which programOf turns back into 3.
  return steps == 0 ? 0.0 : static_cast<double>(std::clamp<int32_t>(program, 0, steps)) / steps;
}

tresult PresetProgramList::setProgramName(int32, const String128) {
  return kResultFalse;
}

Parameter* PresetProgramList::getParameter() {
  // Created once and then reused, so setEntries updates the same object that was handed out.
  if (parameter) return parameter;
  ParameterInfo paramInfo{};
  paramInfo.id = kProgramParamId;
  std::copy(info.name, info.name + 128, paramInfo.title);
  std::copy(info.name, info.name + 128, paramInfo.shortTitle);
  paramInfo.stepCount = std::max<int32>(0, info.programCount - 1);
  paramInfo.unitId = kRootUnitId;
  paramInfo.flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsProgramChange;
  parameter = new ProgramParameter(*this, paramInfo);
  return parameter;
}

}  // namespace Tindral
