// Writing moduleinfo.json from the factory's data.
#include "vst3/module_info.h"

#include <cstdio>
#include <string_view>

#include "vst3/factory_classes.h"

namespace Tindral {

namespace {

// Builds the JSON by hand, appending to one string in output order. moduleInfoJson takes the
// factory record and the class list, and sends text through quoted, flags through boolText and the
// category string through subCategoryList, which quotes each piece in turn. Keys, brackets and
// commas are literals, so adding or moving a field means keeping the separators valid by hand.
std::string quoted(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
      out += escape;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

const char* boolText(bool value) {
  return value ? "true" : "false";
}

// "Instrument|Synth" -> ["Instrument", "Synth"]; empty text -> [].
std::string subCategoryList(std::string_view text) {
  std::string out = "[";
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('|', start);
    if (end == std::string_view::npos) end = text.size();
    // Longer than the opening bracket means an entry is already there.
    if (out.size() > 1) out += ", ";
    out += quoted(text.substr(start, end - start));
    // Steps over the separator: for "Instrument|Synth" start goes 0, 11, 17, and 17 is past the 16
    // characters, ending the loop. A trailing '|' therefore adds no empty entry, while "||" inside
    // the text does.
    start = end + 1;
  }
  return out + "]";
}

}  // namespace

std::string moduleInfoJson() {
  const Steinberg::PFactoryInfo factory = factoryInfo();
  std::string out = "{\n";
  out += "  \"Name\": " + quoted(kModuleName) + ",\n";
  out += "  \"Version\": " + quoted(kPluginVersion) + ",\n";
  out += "  \"Factory Info\": {\n";
  out += "    \"Vendor\": " + quoted(factory.vendor) + ",\n";
  out += "    \"URL\": " + quoted(factory.url) + ",\n";
  out += "    \"E-Mail\": " + quoted(factory.email) + ",\n";
  out += "    \"Flags\": {\n";
  out += std::string("      \"Unicode\": ") + boolText(factory.flags & Steinberg::PFactoryInfo::kUnicode) +
         ",\n";
  out += std::string("      \"Classes Discardable\": ") +
         boolText(factory.flags & Steinberg::PFactoryInfo::kClassesDiscardable) + ",\n";
  out += std::string("      \"Component Non Discardable\": ") +
         boolText(factory.flags & Steinberg::PFactoryInfo::kComponentNonDiscardable) + "\n";
  out += "    }\n";
  out += "  },\n";
  out += "  \"Compatibility\": [],\n";
  out += "  \"Classes\": [\n";
  const auto classes = factoryClasses();
  for (size_t i = 0; i < classes.size(); ++i) {
    const Steinberg::PClassInfo2 info = classInfoOf(classes[i]);
    // 32 hex digits and the terminator.
    char cid[33];
    classes[i].id.toString(cid);
    // A class without a vendor of its own carries the factory's, as hosts show it.
    const char* vendor = info.vendor[0] != 0 ? info.vendor : factory.vendor;
    out += "    {\n";
    out += "      \"CID\": " + quoted(cid) + ",\n";
    out += "      \"Category\": " + quoted(info.category) + ",\n";
    out += "      \"Name\": " + quoted(info.name) + ",\n";
    out += "      \"Vendor\": " + quoted(vendor) + ",\n";
    out += "      \"Version\": " + quoted(info.version) + ",\n";
    out += "      \"SDKVersion\": " + quoted(info.sdkVersion) + ",\n";
    out += "      \"Sub Categories\": " + subCategoryList(info.subCategories) + ",\n";
    out += "      \"Class Flags\": " + std::to_string(info.classFlags) + ",\n";
    out += "      \"Cardinality\": " + std::to_string(info.cardinality) + ",\n";
    out += "      \"Snapshots\": []\n";
    // JSON allows no comma after the last element, so only earlier classes get one.
    out += i + 1 < classes.size() ? "    },\n" : "    }\n";
  }
  out += "  ]\n";
  out += "}\n";
  return out;
}

}  // namespace Tindral
