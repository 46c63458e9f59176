// Command-line front of tindral-render: listings, the render, the WAV file and the summary.
#include "tools/render/render_tool.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "model/factory_presets.h"
#include "model/params.h"
#include "offline/wav_file.h"
#include "offline/wav_reader.h"
#include "tools/render/note_render.h"
#include "tools/render/render_options.h"

namespace Tindral {

namespace {

constexpr const char* kProgram = "tindral-render: ";

void listParams(std::ostream& out) {
  for (const ParamSpec& spec : kParamSpecs) {
    char line[256];
    std::snprintf(line, sizeof line, "%2d  %-22s %-3s %g..%g  default %g (%s)", spec.id, spec.name, spec.unit,
                  spec.minValue, spec.maxValue, spec.defaultValue,
                  formatParamValue(spec, spec.defaultValue).c_str());
    out << line;
    if (spec.choiceCount > 0) {
      out << "  [";
      for (int32_t i = 0; i < spec.choiceCount; ++i) out << (i > 0 ? "|" : "") << spec.choices[i];
      out << "]";
    }
    if (spec.performance) out << "  performance";
    out << "\n";
  }
}

void listPresets(std::ostream& out) {
  const std::vector<FactoryPreset>& presets = factoryPresets();
  for (size_t i = 0; i < presets.size(); ++i) {
    char line[128];
    std::snprintf(line, sizeof line, "%2zu  %-6s %s", i, presets[i].category, presets[i].name);
    out << line << "\n";
  }
}

float peakOf(const std::vector<float>& frames) {
  float peak = 0.0f;
  for (float sample : frames) peak = std::fmax(peak, std::fabs(sample));
  return peak;
}

// The wavetable oscillators keep a note silent whose fundamental lies above a quarter of
// the sample rate (no band of the bank is free of aliasing there); say so rather than
// leave the musician with a quiet file.
void warnAboutSilentNotes(const RenderOptions& options, std::ostream& err) {
  if (!options.midiPath.empty()) return;
  const double limit = options.sampleRate / 4.0;
  for (const NoteRequest& note : options.notes) {
    const double hertz = 440.0 * std::exp2((note.note - 69) / 12.0);
    if (hertz <= limit) continue;
    char line[200];
    std::snprintf(line, sizeof line,
                  "warning: note %d (%.0f Hz) lies above a quarter of the sample rate (%.0f Hz); the "
                  "oscillators keep it silent (a higher --rate lets it sound)",
                  note.note, hertz, limit);
    err << kProgram << line << "\n";
  }
}

}  // namespace

int runRenderTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) {
    err << usageText();
    return 2;
  }
  ParseResult parsed = parseArguments(args);
  if (!parsed.options) {
    err << kProgram << parsed.error << "\n";
    return 2;
  }
  const RenderOptions& options = *parsed.options;
  if (options.help) {
    out << usageText();
    return 0;
  }
  if (options.listParams || options.listPresets) {
    if (options.listParams) listParams(out);
    if (options.listPresets) listPresets(out);
    return 0;
  }

  warnAboutSilentNotes(options, err);

  // Checked before rendering, so a file that cannot be appended to costs no time.
  std::vector<float> frames;
  const std::filesystem::path outputPath(options.outputPath);
  std::error_code error;
  if (options.append && std::filesystem::exists(outputPath, error)) {
    std::optional<WavContents> existing = readWav(outputPath);
    if (!existing || existing->sampleRate != options.sampleRate) {
      err << kProgram << "cannot append to " << options.outputPath << ": not a WAV file of this tool at "
          << options.sampleRate << " Hz\n";
      return 1;
    }
    frames = std::move(existing->frames);
  }

  RenderResult rendered = renderSound(options);
  if (rendered.failure) {
    err << kProgram << rendered.failure->message << "\n";
    return rendered.failure->exitCode;
  }
  frames.insert(frames.end(), rendered.frames.begin(), rendered.frames.end());
  if (const WriteResult written = writeWav(outputPath, frames, options.sampleRate); !written) {
    err << kProgram << "cannot write " << written.error << "\n";
    return 1;
  }

  const size_t frameCount = frames.size() / 2;
  char line[96];
  std::snprintf(line, sizeof line, ": %zu frames, %.3f s, peak %.4f", frameCount,
                static_cast<double>(frameCount) / options.sampleRate, static_cast<double>(peakOf(frames)));
  out << options.outputPath << line << "\n";
  return 0;
}

}  // namespace Tindral
