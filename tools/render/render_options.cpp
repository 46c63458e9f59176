// Reading tindral-render's arguments: every value is checked here, once, so the render
// itself can trust its options.
#include "tools/render/render_options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "model/params.h"
#include "tools/render/message_text.h"
#include "tools/render/strict_value_text.h"

namespace Tindral {

namespace {

// Turns the argument list into a RenderOptions, or into one line of error text at the first
// argument that does not fit. parseArguments walks the list once, passing number, setting and note
// texts to small readers that return nothing on bad input, and failure puts the option and its
// value in front of the reason. Checks that involve several options wait until the loop has ended,
// so the order of the arguments does not matter to them.
constexpr int32_t kMinRate = 8000;
constexpr int32_t kMaxRate = 384000;
constexpr int32_t kMaxBlock = 8192;
constexpr double kMaxHoldSeconds = 600.0;
constexpr double kMaxTailSeconds = 60.0;

// The whole text as a decimal integer, or nothing.
std::optional<int64_t> readInteger(std::string_view text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // The end pointer must be reached, so "48000Hz" is refused rather than read as 48000. from_chars
  // skips no spaces and takes no leading plus, and a number too large for 64 bits comes back as an
  // error.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// The whole text as a finite decimal number, or nothing.
std::optional<double> readNumber(std::string_view text) {
  double value = 0.0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars also reads "inf" and "nan", which the finite test turns away before any range check
  // sees them.
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int32_t> findParam(std::string_view key) {
  // A key that reads as an integer is only ever an id: one out of range fails here and is not
  // tried as a name. Names must match exactly, including case and spaces.
  if (auto id = readInteger(key)) {
    if (*id >= 0 && *id < kParamCount) return static_cast<int32_t>(*id);
    return std::nullopt;
  }
  for (const ParamSpec& spec : kParamSpecs) {
    if (key == spec.name) return spec.id;
  }
  return std::nullopt;
}

// A name in double quotes, with C escapes when it holds control characters.
std::string quoted(std::string_view text) {
  const std::string shown = quotedIfNeeded(text);
  // Text that came back unchanged still needs its quotes; text that quotedIfNeeded altered is used
  // as it is, so it is not quoted twice.
  return shown == text ? '"' + shown + '"' : shown;
}

std::string formatRange(const ParamSpec& spec) {
  char text[64];
  std::snprintf(text, sizeof text, "%g..%g", spec.minValue, spec.maxValue);
  return text;
}

// "ID=VALUE" or "NAME=VALUE" with a plain value; a value that is not a number may be the
// parameter's display text (a choice label such as "Low Pass 24", or "250 ms").
std::optional<ParamSetting> readSetting(std::string_view text, std::string& error) {
  // The split is at the last equals sign, so a name could contain one but a value cannot.
  const size_t equals = text.rfind('=');
  if (equals == std::string_view::npos) {
    error = "expected ID=VALUE or NAME=VALUE";
    return std::nullopt;
  }
  const std::optional<int32_t> id = findParam(text.substr(0, equals));
  if (!id) {
    error = "unknown parameter " + quoted(text.substr(0, equals)) + " (see --list-params)";
    return std::nullopt;
  }
  const ParamSpec& spec = paramSpec(*id);
  // The whole text must be a value ("2,5k" is not 2 kHz); a value given with a unit
  // ("+100", "99 kHz", "400%") is held to the same range as a plain number: refused, never
  // clamped.
  const std::optional<double> plain = readStrictValueText(spec, text.substr(equals + 1));
  if (!plain) {
    error = std::string("bad value for \"") + spec.name + "\": expected " + strictValueForms(spec);
    return std::nullopt;
  }
  // Written as a negated range test so that a NaN, which fails every comparison, would be refused
  // as well.
  if (!(*plain >= spec.minValue && *plain <= spec.maxValue)) {
    error = std::string("value out of range ") + formatRange(spec) + " for \"" + spec.name + "\"";
    return std::nullopt;
  }
  const bool stepped = spec.kind == ParamKind::Integer || spec.kind == ParamKind::Choice;
  // For these kinds 3 and 3.0 both pass, while 2.5 is refused instead of being rounded to a
  // neighbouring step.
  if (stepped && *plain != std::floor(*plain)) {
    error = std::string("\"") + spec.name + "\" takes a whole number";
    return std::nullopt;
  }
  return ParamSetting{*id, *plain};
}

// "N" or "N:VELOCITY".
std::optional<NoteRequest> readNote(std::string_view text, std::string& error) {
  const size_t colon = text.find(':');
  // Without a colon, find gives npos and substr takes the whole text, so "60" and "60:0.5" both
  // read note 60 here.
  const std::optional<int64_t> note = readInteger(text.substr(0, colon));
  if (!note || *note < 0 || *note > 127) {
    error = "note must be a whole number 0..127";
    return std::nullopt;
  }
  NoteRequest request;
  request.note = static_cast<int32_t>(*note);
  if (colon != std::string_view::npos) {
    // A colon promises a velocity: "60:" leaves empty text, which readNumber refuses. Without the
    // colon the default of NoteRequest stands.
    const std::optional<double> velocity = readNumber(text.substr(colon + 1));
    // Velocity 0 means a note-off to every MIDI source, so a note needs more than 0.
    if (!velocity || !(*velocity > 0.0) || *velocity > 1.0) {
      error = "velocity must be a number above 0, at most 1";
      return std::nullopt;
    }
    request.velocity = static_cast<float>(*velocity);
  }
  return request;
}

// Builds text such as "--rate 5: expected a whole number 8000..384000". An empty value is left out
// together with its space, so callers pass "" when there is no value to show.
ParseResult failure(std::string_view option, std::string_view value, std::string_view why) {
  ParseResult result;
  result.error = quotedIfNeeded(option);
  if (!value.empty()) {
    result.error += ' ';
    result.error += quotedIfNeeded(value);
  }
  result.error += ": ";
  result.error += why;
  return result;
}

}  // namespace

// The list must not include the program name, since a first element without a dash is refused as
// unexpected. A repeated single-valued option keeps its last value, while --set and --note add up
// in the order given.
ParseResult parseArguments(const std::vector<std::string>& args) {
  RenderOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The whole argument has to match, so "--rate=48000" is an unknown option; the value must be a
    // separate argument.
    auto flag = [&](const char* name) { return arg == name; };
    if (flag("--help") || flag("-h")) {
      options.help = true;
      continue;
    }
    if (flag("--list-params")) {
      options.listParams = true;
      continue;
    }
    if (flag("--list-presets")) {
      options.listPresets = true;
      continue;
    }
    if (flag("--append")) {
      options.append = true;
      continue;
    }
    // An option listed here needs its own branch below: the final else takes whatever is left as
    // the output path.
    const bool takesValue = flag("--rate") || flag("--block") || flag("--set") || flag("--note") ||
                            flag("--hold") || flag("--tail") || flag("--preset") || flag("--midi") ||
                            flag("--tuning") || flag("--kbm") || flag("-o");
    if (!takesValue) {
      if (!arg.empty() && arg[0] == '-') return failure(arg, "", "unknown option (see --help)");
      return failure(arg, "", "unexpected argument (see --help)");
    }
    if (i + 1 >= args.size()) return failure(arg, "", "missing value");
    // The next argument is the value whatever it looks like, so negative numbers reach their range
    // check, and "--preset --append" names a preset called "--append". Advancing i keeps the loop
    // from reading it again as an option.
    const std::string& value = args[++i];
    std::string error;

    if (flag("--rate") || flag("--block")) {
      const bool rate = flag("--rate");
      const int64_t low = rate ? kMinRate : 1;
      const int64_t high = rate ? kMaxRate : kMaxBlock;
      const std::optional<int64_t> number = readInteger(value);
      if (!number || *number < low || *number > high) {
        return failure(arg, value,
                       "expected a whole number " + std::to_string(low) + ".." + std::to_string(high));
      }
      (rate ? options.sampleRate : options.blockSize) = static_cast<int32_t>(*number);
    } else if (flag("--hold") || flag("--tail")) {
      const bool hold = flag("--hold");
      const double high = hold ? kMaxHoldSeconds : kMaxTailSeconds;
      const std::optional<double> seconds = readNumber(value);
      if (!seconds || *seconds < 0.0 || *seconds > high) {
        char why[64];
        std::snprintf(why, sizeof why, "expected seconds 0..%g", high);
        return failure(arg, value, why);
      }
      (hold ? options.holdSeconds : options.tailSeconds) = *seconds;
    } else if (flag("--set")) {
      std::optional<ParamSetting> setting = readSetting(value, error);
      if (!setting) return failure(arg, value, error);
      // The order is kept because soundPlainValues applies the settings one after another, so the
      // last one for a parameter wins.
      options.settings.push_back(*setting);
    } else if (flag("--note")) {
      std::optional<NoteRequest> note = readNote(value, error);
      if (!note) return failure(arg, value, error);
      options.notes.push_back(*note);
    } else if (value.empty()) {
      // The number, setting and note branches come earlier and word their own errors for empty
      // text; this one covers the names and paths.
      return failure(arg, "", "empty value");
    } else if (flag("--preset")) {
      options.preset = value;
    } else if (flag("--midi")) {
      options.midiPath = value;
    } else if (flag("--tuning")) {
      options.tuningPath = value;
    } else if (flag("--kbm")) {
      options.mapPath = value;
    } else {
      options.outputPath = value;
    }
  }

  // Added even when a MIDI file is given; renderSound does not look at the notes in that case.
  if (options.notes.empty()) options.notes.push_back(NoteRequest{});
  // Listing and help lift only the need for an output file; the other checks, before and after
  // this line, still apply.
  const bool listing = options.help || options.listParams || options.listPresets;
  if (!listing && options.outputPath.empty()) return failure("-o", "", "missing output file (-o OUT.wav)");
  if (!options.mapPath.empty() && options.tuningPath.empty()) {
    return failure("--kbm", options.mapPath, "a keyboard mapping needs a scale (--tuning FILE.scl)");
  }
  // Checked after the loop because --rate may follow --hold and --tail. Each time can be within
  // its own limit and the sum still too long: 600 s and 60 s at 384000 Hz come to 253440000
  // frames. The cast keeps the division from dropping the fraction.
  const double longest = static_cast<double>(kMaxRenderFrames) / options.sampleRate;
  if (options.holdSeconds + options.tailSeconds > longest) {
    char why[80];
    std::snprintf(why, sizeof why, "hold and tail together exceed %.0f s at this rate", longest);
    return failure("--hold", "", why);
  }
  ParseResult result;
  result.options = std::move(options);
  return result;
}

// The ranges and defaults are typed out by hand here, so a change to the limits above, to a
// default or to the option list has to be repeated in this text.
std::string usageText() {
  return "Usage: tindral-render [options] -o OUT.wav\n"
         "Renders notes or a MIDI file with the Tindral engine to a 24-bit stereo WAV file.\n"
         "\n"
         "  -o OUT.wav            output file (replaced safely: a failed write keeps the old one)\n"
         "  --append              add the new sound after the one already in OUT.wav (a file this\n"
         "                        tool wrote, at the same rate); creates OUT.wav when missing\n"
         "  --rate HZ             sample rate, 8000..384000 (default 48000)\n"
         "  --block FRAMES        render block, 1..8192 (default 512)\n"
         "  --preset NAME|PATH    a factory preset by exact name, else a preset file\n"
         "  --set ID=VALUE        a parameter by id or exact name, with a plain value in its own\n"
         "                        unit (percentages as 0..1: \"Osc A Detune=0.4\" is 40%) or a\n"
         "                        value as the display writes it (\"40%\", \"2.5 kHz\", \"2.5k\",\n"
         "                        \"250 ms\", \"-6.0 dB\", \"Filter Type=Band Pass\"); applied after\n"
         "                        the preset, may repeat; anything else, or a value outside the\n"
         "                        range, is refused\n"
         "  --note N[:VELOCITY]   note 0..127, velocity above 0, at most 1 (default 60:0.85); repeat for a "
         "chord\n"
         "  --hold SECONDS        time the notes are held (default 2)\n"
         "  --tail SECONDS        longest ring-out after the release (default 8)\n"
         "  --midi FILE.mid       play a standard MIDI file (types 0 and 1) instead of --note/--hold\n"
         "  --tuning FILE.scl     play in a Scala scale (default: twelve equal steps, A4 = 440 Hz)\n"
         "  --kbm FILE.kbm        with --tuning: a Scala keyboard mapping (which key plays which\n"
         "                        degree, the reference pitch; unmapped keys stay silent)\n"
         "  --list-params         print every parameter: id, name, unit, range, default\n"
         "  --list-presets        print the factory presets: position, category, name\n"
         "  -h, --help            this text\n"
         "\n"
         "Exit status: 0 done, 1 a file could not be read or written, 2 bad arguments.\n";
}

}  // namespace Tindral
