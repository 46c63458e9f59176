// Writing the Turtle files. Numbers are written as the shortest decimal that reads back as
// the same double, so the engine gets exactly the values the table and presets hold.
#include "lv2/description.h"

#include <charconv>
#include <set>

#include "lv2/lv2_uris.h"
#include "lv2/port_layout.h"
#include "lv2/port_symbol.h"
#include "lv2/port_value.h"
#include "model/factory_presets.h"
#include "model/params.h"

namespace Tindral::lv2 {

namespace {

// Builds the Turtle text of three documents as strings; nothing here touches the disk. Each
// document opens with the same prefix block, so a fragment may use a short name only if its prefix
// is declared here. Port symbols, port values and preset URIs go through shared helpers, so that
// what one document refers to is spelled as another defines it. The generators do not check for
// clashes themselves: descriptionProblems does that separately and has to be asked before their
// text is used.
const char* const kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
    "@prefix owl: <http://www.w3.org/2002/07/owl#> .\n"
    "@prefix patch: <http://lv2plug.in/ns/ext/patch#> .\n"
    "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
    "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
    "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
    "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
    "@prefix work: <http://lv2plug.in/ns/ext/worker#> .\n"
    "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n"
    "@prefix tindral: <https://brellic.example/plugins/tindral#> .\n\n";

// A Turtle decimal or double literal ("80.0", "0.003", "1e-05").
std::string number(double value) {
  // The shortest form of a double takes at most 24 characters, so the conversion cannot run out of
  // room and its error code is not looked at.
  char text[64];
  // to_chars ignores the locale, so the decimal separator is a point on every build machine. It
  // writes no terminating null, hence the string made from a pointer range.
  const auto written = std::to_chars(text, text + sizeof text, value);
  std::string out(text, written.ptr);
  // 80 comes out as "80", which Turtle would read as an integer, so it becomes "80.0"; "0.003" and
  // "1e-05" already have a point or an exponent and stay as they are.
  if (out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}

// A Turtle string: the table's names are ASCII; quotes and backslashes are escaped anyway.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    // The backslash goes in before the character it protects: a"b becomes "a\"b".
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// The text goes in unescaped, so it must already be legal inside a URI reference. A bare file name
// is a relative reference, resolved against the document that holds it.
std::string uri(const std::string& text) {
  return "<" + text + ">";
}

// Both the manifest and presets.ttl take the URI from here, which is what ties the two entries of
// a preset together. Renaming a preset changes its URI wherever the slug changes.
std::string presetUri(const FactoryPreset& preset) {
  return kPresetUriPrefix + uriSlug(preset.name);
}

// A bank's definition and the pset:bank link of its presets both come from here, so they meet as
// long as the category text is the same.
std::string bankUri(const char* category) {
  return kBankUriPrefix + uriSlug(category);
}

// The labels must be exactly "Off" then "On", in that order and case. The count is tested before
// the labels, so a choice with fewer than two is never indexed past its end.
bool isOnOff(const ParamSpec& spec) {
  return spec.kind == ParamKind::Choice && spec.choiceCount == 2 && std::string(spec.choices[0]) == "Off" &&
         std::string(spec.choices[1]) == "On";
}

// The unit a host shows beside the value; the drive's "x" has no standard unit.
std::string unitOf(const ParamSpec& spec) {
  const std::string unit = spec.unit;
  // Tested before the unit texts, so a percent port is shown in percent whatever its spec.unit
  // says.
  if (isPercentPort(spec)) return "units:pc";
  if (unit == "Hz") return "units:hz";
  if (unit == "s") return "units:s";
  if (unit == "dB") return "units:db";
  if (unit == "st") return "units:semitone12TET";
  if (unit == "ct") return "units:cent";
  // Not a standard unit: pluginTtl defines tindral:times in the same document.
  if (unit == "x") return "tindral:times";
  // Empty means no unit, and controlPort then leaves the property out.
  return "";
}

// Returns one bracketed port without a separator; the caller puts the comma before it.
std::string controlPort(const ParamSpec& spec, uint32_t index) {
  std::string out = "[\n    a lv2:InputPort , lv2:ControlPort ;\n";
  out += "    lv2:index " + std::to_string(index) + " ;\n";
  out += "    lv2:symbol " + quoted(portSymbol(spec)) + " ;\n";
  out += "    lv2:name " + quoted(spec.name) + " ;\n";
  out += "    lv2:shortName " + quoted(spec.shortName) + " ;\n";
  // Default, minimum and maximum pass through the same conversion as the preset values in
  // presetsTtl, so all of them are on the port's scale.
  out += "    lv2:default " + number(portValueOf(spec, spec.defaultValue)) + " ;\n";
  out += "    lv2:minimum " + number(portValueOf(spec, spec.minValue)) + " ;\n";
  // No " ;" at the end: each optional property below brings its own in front, so the block closes
  // properly whichever of them are present.
  out += "    lv2:maximum " + number(portValueOf(spec, spec.maxValue));
  std::vector<std::string> properties;
  if (spec.kind == ParamKind::Integer || spec.kind == ParamKind::Choice) properties.push_back("lv2:integer");
  if (isOnOff(spec)) {
    // A switch is still an integer port, but is marked toggled instead of enumeration and gets no
    // scale points below.
    properties.push_back("lv2:toggled");
  } else if (spec.kind == ParamKind::Choice) {
    properties.push_back("lv2:enumeration");
  }
  if (spec.kind == ParamKind::Log) properties.push_back("pprops:logarithmic");
  if (!properties.empty()) {
    out += " ;\n    lv2:portProperty ";
    for (size_t i = 0; i < properties.size(); ++i) out += (i ? " , " : "") + properties[i];
  }
  const std::string unit = unitOf(spec);
  if (!unit.empty()) out += " ;\n    units:unit " + unit;
  if (spec.kind == ParamKind::Choice && !isOnOff(spec)) {
    for (int32_t i = 0; i < spec.choiceCount; ++i) {
      // The first label opens the property and later ones join it with a comma. Choice i stands at
      // minValue + i: with a minimum of 0, the third label gets the value 2.0.
      out += std::string(i == 0 ? " ;\n    lv2:scalePoint " : " , ") + "[ rdfs:label " +
             quoted(spec.choices[i]) + " ; rdf:value " + number(spec.minValue + i) + " ]";
    }
  }
  return out + "\n  ]";
}

}  // namespace

std::string manifestTtl(const std::string& binaryName) {
  std::string out = kPrefixes;
  out += uri(kPluginUri) + "\n  a lv2:Plugin , lv2:InstrumentPlugin ;\n";
  out += "  lv2:binary " + uri(binaryName) + " ;\n";
  out += "  rdfs:seeAlso <Tindral.ttl> .\n\n";
  // The editor's X11 UI, its own binary beside the DSP; ui.ttl says what it needs.
  out += uri(kUiUri) + "\n  a <http://lv2plug.in/ns/extensions/ui#X11UI> ;\n";
  out += "  <http://lv2plug.in/ns/extensions/ui#binary> <TindralUI.so> ;\n";
  out += "  rdfs:seeAlso <ui.ttl> .\n\n";
  // Only type, plug-in and a pointer go here, so that a host finds the presets at its scan and
  // reads presets.ttl for their contents.
  for (const FactoryPreset& preset : factoryPresets()) {
    out += uri(presetUri(preset)) + "\n  a pset:Preset ;\n  lv2:appliesTo " + uri(kPluginUri) +
           " ;\n  rdfs:seeAlso <presets.ttl> .\n\n";
  }
  return out;
}

std::string pluginTtl(const PluginVersion& version) {
  std::string out = kPrefixes;
  out +=
      "tindral:times\n  a units:Unit ;\n  rdfs:label \"times\" ;\n  units:symbol \"x\" ;\n"
      "  units:render \"%.1fx\" .\n\n";
  // The state's keys, so that presets and saved states read as what they are.
  out +=
      "tindral:stateVersion\n  a rdf:Property , owl:DatatypeProperty ;\n  rdfs:label \"state version\" ;\n"
      "  rdfs:range xsd:int .\n\n";
  out +=
      "tindral:presetName\n  a rdf:Property , owl:DatatypeProperty ;\n  rdfs:label \"preset name\" ;\n"
      "  rdfs:range xsd:string .\n\n";
  for (const char* key : {"pitchBend", "modWheel", "sustainPedal"}) {
    out += std::string("tindral:") + key + "\n  a rdf:Property , owl:DatatypeProperty ;\n  rdfs:label \"" +
           key + "\" ;\n  rdfs:range xsd:double .\n\n";
  }
  // The playing settings: patch properties of the instance, kept in its state.
  out +=
      "tindral:mpe\n  a lv2:Parameter ;\n  rdfs:label \"MPE\" ;\n  rdfs:range atom:Bool .\n\n"
      "tindral:perNoteBendRange\n  a lv2:Parameter ;\n  rdfs:label \"Per-note bend range\" ;\n"
      "  rdfs:range atom:Double ;\n  lv2:minimum 0.0 ;\n  lv2:maximum 96.0 ;\n  units:unit "
      "units:semitone12TET .\n\n"
      "tindral:tuningFile\n  a lv2:Parameter ;\n  rdfs:label \"Tuning file\" ;\n  rdfs:range atom:Path .\n\n"
      "tindral:tuningName\n  a lv2:Parameter ;\n  rdfs:label \"Tuning\" ;\n  rdfs:range atom:String .\n\n";
  for (const char* key : {"tuningScale", "tuningKeyboardMap"}) {
    out += std::string("tindral:") + key + "\n  a rdf:Property , owl:DatatypeProperty ;\n  rdfs:label \"" +
           key + "\" ;\n  rdfs:range xsd:string .\n\n";
  }
  // Both audio outputs and pg:mainOutput below name this group, so the three references must
  // change with it.
  out += "tindral:stereo_out\n  a pg:StereoGroup , pg:OutputGroup ;\n  lv2:symbol \"stereo_out\" ;\n";
  out += "  rdfs:label \"Stereo Out\" .\n\n";
  out += uri(kPluginUri) + "\n  a lv2:Plugin , lv2:InstrumentPlugin , doap:Project ;\n";
  out += "  doap:name \"Tindral\" ;\n";
  out += "  doap:license <https://spdx.org/licenses/GPL-3.0-or-later> ;\n";
  out += "  doap:maintainer [\n    a foaf:Organization ;\n    foaf:name \"Brellic Studios\" ;\n";
  out += "    foaf:homepage <https://brellic.example>\n  ] ;\n";
  out += "  lv2:minorVersion " + std::to_string(version.minor) + " ;\n";
  out += "  lv2:microVersion " + std::to_string(version.micro) + " ;\n";
  out += "  lv2:requiredFeature urid:map ;\n";
  out +=
      "  lv2:optionalFeature lv2:hardRTCapable , opts:options , bufsz:boundedBlockLength , work:schedule ;\n";
  out += "  lv2:extensionData state:interface , work:interface ;\n";
  // A tuning goes in as a file path and is read back as a name; the other two settings work both
  // ways.
  out += "  patch:writable tindral:mpe , tindral:perNoteBendRange , tindral:tuningFile ;\n";
  out += "  patch:readable tindral:mpe , tindral:perNoteBendRange , tindral:tuningName ;\n";
  out += "  <http://lv2plug.in/ns/extensions/ui#ui> " + uri(kUiUri) + " ;\n";
  out += "  pg:mainOutput tindral:stereo_out ;\n";
  // A single lv2:port list starts here and runs to the notify port. Each further port is joined
  // with a comma, and only the return statement ends the sentence with a full stop.
  out += "  lv2:port [\n    a lv2:InputPort , atom:AtomPort ;\n    atom:bufferType atom:Sequence ;\n";
  // MIDI, and the editor's patch messages: the sound's name and the playing settings.
  out += "    atom:supports midi:MidiEvent , patch:Message ;\n    lv2:designation lv2:control ;\n";
  out += "    lv2:index " + std::to_string(kMidiInPort) + " ;\n";
  out += "    lv2:symbol \"midi_in\" ;\n    lv2:name \"MIDI In\"\n  ] , [\n";
  out += "    a lv2:OutputPort , lv2:AudioPort ;\n    lv2:index " + std::to_string(kOutLeftPort) + " ;\n";
  out += "    lv2:symbol \"out_left\" ;\n    lv2:name \"Left\" ;\n";
  out += "    pg:group tindral:stereo_out ;\n    lv2:designation pg:left\n  ] , [\n";
  out += "    a lv2:OutputPort , lv2:AudioPort ;\n    lv2:index " + std::to_string(kOutRightPort) + " ;\n";
  out += "    lv2:symbol \"out_right\" ;\n    lv2:name \"Right\" ;\n";
  out += "    pg:group tindral:stereo_out ;\n    lv2:designation pg:right\n  ]";
  const ControlPorts& controls = controlPorts();
  // A control's index is its place in controls.ids plus kFirstControlPort, so inserting an id in
  // the middle shifts every control after it.
  for (int32_t k = 0; k < controls.count; ++k) {
    out += " , " + controlPort(paramSpec(controls.ids[static_cast<size_t>(k)]),
                               kFirstControlPort + static_cast<uint32_t>(k));
  }
  // After the controls, so that their indices stay: the DSP's messages to the editor.
  out += " , [\n    a lv2:OutputPort , atom:AtomPort ;\n    atom:bufferType atom:Sequence ;\n";
  out += "    atom:supports patch:Message ;\n    lv2:designation lv2:control ;\n";
  out += "    lv2:index " + std::to_string(notifyPort()) + " ;\n";
  out += "    lv2:symbol \"notify\" ;\n    lv2:name \"Notify\"\n  ]";
  return out + " .\n";
}

std::string presetsTtl() {
  std::string out = kPrefixes;
  // Banks in the order their categories first appear, as the editor's list groups them.
  std::set<std::string> banks;
  for (const FactoryPreset& preset : factoryPresets()) {
    // The set only tells whether a category was seen; the output follows the preset order, not the
    // set's sorted one.
    if (!banks.insert(preset.category).second) continue;
    out += uri(bankUri(preset.category)) + "\n  a pset:Bank ;\n  rdfs:label " + quoted(preset.category) +
           " .\n\n";
  }
  const ControlPorts& controls = controlPorts();
  for (const FactoryPreset& preset : factoryPresets()) {
    // Starts afresh from the defaults for each preset and lays its own values over them. A
    // parameter the preset omits is thus still written, so loading it leaves no control at the
    // previous sound's setting.
    PlainValues plain = defaultPlainValues();
    for (const auto& [id, value] : preset.values) plain[static_cast<size_t>(id)] = value;
    out += uri(presetUri(preset)) + "\n  a pset:Preset ;\n  lv2:appliesTo " + uri(kPluginUri) + " ;\n";
    out += "  rdfs:label " + quoted(preset.name) + " ;\n";
    out += "  pset:bank " + uri(bankUri(preset.category)) + " ;\n";
    out += "  state:state [\n    tindral:stateVersion " + std::to_string(kStateVersion) + " ;\n";
    // The state carries only the version and the name; the sound itself travels as port values.
    out += "    tindral:presetName " + quoted(preset.name) + "\n  ] ;\n  lv2:port ";
    for (int32_t k = 0; k < controls.count; ++k) {
      const ParamSpec& spec = paramSpec(controls.ids[static_cast<size_t>(k)]);
      // A host matches these values to ports by symbol, so the symbol must come from portSymbol,
      // as in controlPort. Here k is a place in the port list, while plain is indexed by parameter
      // id.
      out += std::string(k == 0 ? "" : " , ") + "[\n    lv2:symbol " + quoted(portSymbol(spec)) +
             " ;\n    pset:value " + number(portValueOf(spec, plain[static_cast<size_t>(spec.id)])) + "\n  ]";
    }
    out += " .\n\n";
  }
  return out;
}

// Gathers every problem instead of stopping at the first, so one run shows them all.
std::vector<std::string> descriptionProblems() {
  std::vector<std::string> problems;
  // Seeded with the fixed ports' symbols, so that a parameter cannot take one of them. They are
  // spelled out again in pluginTtl and must be kept equal by hand.
  std::set<std::string> symbols = {"midi_in", "out_left", "out_right", "notify"};
  const ControlPorts& controls = controlPorts();
  for (int32_t k = 0; k < controls.count; ++k) {
    const ParamSpec& spec = paramSpec(controls.ids[static_cast<size_t>(k)]);
    const std::string symbol = portSymbol(spec);
    if (!isValidSymbol(symbol))
      problems.push_back("parameter " + std::to_string(spec.id) + ": invalid symbol " + symbol);
    // An invalid symbol is entered too, so one parameter can be reported for both reasons.
    if (!symbols.insert(symbol).second)
      problems.push_back("parameter " + std::to_string(spec.id) + ": symbol " + symbol + " taken twice");
  }
  std::set<std::string> presets;
  for (const FactoryPreset& preset : factoryPresets()) {
    // Compares slugs, not names: two different names clash if they reduce to the same slug. An
    // empty slug is reported without being entered in the set.
    if (uriSlug(preset.name).empty() || !presets.insert(uriSlug(preset.name)).second)
      problems.push_back(std::string("preset ") + preset.name + ": its URI is taken or empty");
  }
  return problems;
}

}  // namespace Tindral::lv2
