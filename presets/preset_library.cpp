// The user's preset folder: locating it, listing its files, naming them.
#include "presets/preset_library.h"

#include <algorithm>
#include <system_error>

#include "model/factory_presets.h"
#include "model/preset_format.h"
#include "platform/folders.h"
#include "platform/small_file.h"
#include "presets/preset_details.h"

namespace Tindral {

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxPresetNameLength = 40;

bool keptInPresetName(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
         c == '_';
}

bool lessByUnsignedBytes(const PresetEntry& a, const PresetEntry& b) {
  return std::lexicographical_compare(
      a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
      [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

}  // namespace

std::string presetsFolder() {
  std::string base = platform::documentsFolder();
  if (base.empty()) base = platform::homeFolder();
  return platform::joinPath(base.empty() ? std::string(".") : base, kPresetsFolderName);
}

std::vector<PresetEntry> factoryPresetEntries() {
  std::vector<PresetEntry> entries;
  const std::vector<FactoryPreset>& factory = factoryPresets();
  entries.reserve(factory.size());
  for (size_t i = 0; i < factory.size(); ++i) {
    entries.push_back({factory[i].category,
                       factory[i].name,
                       std::string(),
                       static_cast<int32_t>(i),
                       kFactoryAuthor,
                       std::string(),
                       {factory[i].category}});
  }
  return entries;
}

std::vector<PresetEntry> userPresetEntries(const fs::path& folder) {
  std::vector<PresetEntry> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    const fs::path& path = it->path();
    if (path.filename().extension().native() != kPresetExtension) continue;
    // Links to preset files count; folders, pipes, devices, broken links and files too
    // large for a preset do not, as the reader would refuse them (platform/small_file.h).
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const std::uintmax_t size = it->file_size(typeError);
    if (typeError || size > platform::kSmallFileLimit) continue;
    PresetEntry entry{kUserPresetCategory, path.stem().string(), path.string(), -1, {}, {}, {}};
    // The details are read with the listing so the browser can search them; a file that
    // cannot be read now still lists (its sound then loads as the defaults).
    if (const platform::SmallFileResult read = platform::readSmallFile(path)) {
      PresetDetails details = readPresetDetails(read.bytes);
      entry.author = std::move(details.author);
      entry.comment = std::move(details.comment);
      entry.tags = std::move(details.tags);
    }
    entries.push_back(std::move(entry));
  }
  std::sort(entries.begin(), entries.end(), lessByUnsignedBytes);
  return entries;
}

std::string presetNameFromTyped(std::string_view typed) {
  std::string name;
  for (const char c : typed) {
    if (keptInPresetName(static_cast<unsigned char>(c))) name.push_back(c);
  }
  // Cut first, then trim: a blank at the cut would otherwise end the name, and a name
  // ending in a blank cannot be typed back (typing trims it) to reach the same file.
  if (name.size() > kMaxPresetNameLength) name.resize(kMaxPresetNameLength);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

}  // namespace Tindral
