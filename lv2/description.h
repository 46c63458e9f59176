// The bundle's Turtle files, made from the parameter table and the factory presets so they
// can never drift from them: manifest.ttl (what a host reads at its scan), Tindral.ttl
// (the plug-in and its ports) and presets.ttl (the factory presets).
#pragma once

#include <string>
#include <vector>

namespace Tindral::lv2 {

struct PluginVersion {
  int minor = 0;
  int micro = 0;
};

std::string manifestTtl(const std::string& binaryName);
std::string pluginTtl(const PluginVersion& version);
std::string presetsTtl();

// What makes the description unusable (a symbol that is no valid LV2 symbol or taken
// twice, two presets or banks with one URI); empty when it is sound.
std::vector<std::string> descriptionProblems();

}  // namespace Tindral::lv2
