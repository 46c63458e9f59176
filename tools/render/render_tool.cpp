// Command-line front of tindral-render: listings, the render, the WAV file and the summary.
#include "tools/render/render_tool.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "model/factory_presets.h"
#include "model/params.h"
#include "offline/wav_append.h"
#include "offline/wav_file.h"
#include "tools/render/message_text.h"
#include "tools/render/note_render.h"
#include "tools/render/output_path.h"
#include "tools/render/render_options.h"

namespace Tindral {

namespace {

// Carries one command line through to an exit status: it parses the arguments, answers help or a
// listing and stops, or else loads the tuning, renders, writes the file and prints a one-line
// summary. A stage that fails returns at once, so later stages can rely on the results of earlier
// ones. Checks that need no sound come before the render; the size check for appending needs the
// new length and comes after it. Listings and the summary go to `out`, errors and warnings to
// `err`.
constexpr const char* kProgram = "tindral-render: ";

void listParams(std::ostream& out) {
  for (const ParamSpec& spec : kParamSpecs) {
    char line[256];
    // The temporary string from formatParamValue lives until the end of this statement, so its
    // c_str() stays valid for the call. A row longer than the buffer is cut, not overrun.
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
  // fmax returns its other argument when one is NaN, so a NaN sample leaves the peak as it was. No
  // samples give 0.
  for (float sample : frames) peak = std::fmax(peak, std::fabs(sample));
  return peak;
}

// The wavetable oscillators keep a note silent whose fundamental lies above a quarter of
// the sample rate (no band of the bank is free of aliasing there); say so rather than
// leave the musician with a quiet file.
void warnAboutSilentNotes(const RenderOptions& options, const TuningTable& tuning, std::ostream& err) {
  if (!options.midiPath.empty()) return;
  const double limit = options.sampleRate / 4.0;
  for (const NoteRequest& note : options.notes) {
    if (!tuning.mapped[static_cast<size_t>(note.note)]) {
      err << kProgram << "warning: note " << note.note << " is not mapped in the tuning and stays silent\n";
      continue;
    }
    // The table holds pitches in semitones, with 69 at 440 Hz. At a rate of 48000 the limit is
    // 12000 Hz: pitch 127 gives about 12544 Hz and is warned about, pitch 126 about 11840 Hz and
    // passes.
    const double hertz = 440.0 * std::exp2((tuning.pitch[static_cast<size_t>(note.note)] - 69) / 12.0);
    if (hertz <= limit) continue;
    char line[200];
    std::snprintf(line, sizeof line,
                  "warning: note %d (%.0f Hz) lies above a quarter of the sample rate (%.0f Hz); the "
                  "oscillators keep it silent (a higher --rate lets it sound)",
                  note.note, hertz, limit);
    err << kProgram << line << "\n";
  }
}

// The system's reason of a failed write: its message without the path it starts with (the
// caller shows the path, quoted where needed).
std::string writeReason(const platform::WriteResult& written, const std::string& path) {
  const std::string prefix = path + ": ";
  // With position 0, rfind tests only the start of the message, so the path is left alone anywhere
  // else in it.
  if (written.error.rfind(prefix, 0) == 0) return written.error.substr(prefix.size());
  return written.error;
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
  // Both listings may be asked for at once, parameters first. Either one ends the run before
  // anything is rendered.
  if (options.listParams || options.listPresets) {
    if (options.listParams) listParams(out);
    if (options.listPresets) listPresets(out);
    return 0;
  }

  const TuningLoad tuning = loadTuning(options);
  if (!tuning.table) {
    err << kProgram << tuning.failure.message << "\n";
    return tuning.failure.exitCode;
  }
  warnAboutSilentNotes(options, *tuning.table, err);

  // Checked before rendering, so a path or a file that cannot take the sound costs no time.
  const std::string shownPath = quotedIfNeeded(options.outputPath);
  if (const std::optional<std::string> problem = outputPathProblem(options.outputPath)) {
    err << kProgram << "cannot write " << shownPath << ": " << *problem << "\n";
    return 1;
  }
  const std::filesystem::path outputPath(options.outputPath);
  ExistingWav existing;
  bool appending = false;
  if (options.append) {
    std::string problem;
    const ExistingWav::Status status = existing.open(outputPath, problem);
    if (status == ExistingWav::Status::Refused) {
      err << kProgram << "cannot append to " << shownPath << ": " << problem << "\n";
      return 1;
    }
    // Any status other than Opened or Refused leads to writeWav below, as if append had not been
    // asked for.
    appending = status == ExistingWav::Status::Opened;
    // A WAV file has one rate for all its frames: 48000 Hz sound added to a 44100 Hz file would
    // play about 8% slow, and flat.
    if (appending && existing.sampleRate() != options.sampleRate) {
      err << kProgram << "cannot append to " << shownPath << ": its rate is " << existing.sampleRate()
          << " Hz, not " << options.sampleRate << " Hz (render with --rate " << existing.sampleRate()
          << ")\n";
      return 1;
    }
  }

  RenderResult rendered = renderSound(options, *tuning.table);
  if (rendered.failure) {
    err << kProgram << rendered.failure->message << "\n";
    return rendered.failure->exitCode;
  }
  const std::vector<float>& frames = rendered.frames;
  // Two floats make one frame, so 96000 values are 48000 frames, one second at 48000 Hz.
  const uint64_t newFrames = frames.size() / 2;
  if (appending && !existing.canTake(newFrames)) {
    err << kProgram << "cannot append to " << shownPath
        << ": together the sounds would exceed the 4 GiB a WAV file can hold\n";
    return 1;
  }
  const platform::WriteResult written = appending ? existing.writeAppended(outputPath, frames)
                                                  : writeWav(outputPath, frames, options.sampleRate);
  if (!written) {
    err << kProgram << "cannot write " << shownPath << ": " << writeReason(written, options.outputPath)
        << "\n";
    return 1;
  }

  // Read after the write, so the totals hold only while frameCount() and peak() keep reporting the
  // sound from before the append.
  const uint64_t frameCount = (appending ? existing.frameCount() : 0) + newFrames;
  const float peak = std::fmax(appending ? existing.peak() : 0.0f, peakOf(frames));
  char line[128];
  // Only numbers go through the fixed buffer; the path is streamed on its own, so a long one is
  // not cut.
  std::snprintf(line, sizeof line, ": %llu frames, %.3f s, peak %.4f",
                static_cast<unsigned long long>(frameCount),
                static_cast<double>(frameCount) / options.sampleRate, static_cast<double>(peak));
  out << shownPath << line << "\n";
  return 0;
}

}  // namespace Tindral
