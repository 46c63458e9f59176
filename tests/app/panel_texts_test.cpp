// Every text the program shows in the play panel fits its line's box, measured with the real
// font through cairo: the longest messages (a saved file named after a long sound, the
// numbered name of the 999th) and status lines (a long MIDI device name, no sound device),
// wrapped onto two lines and shortened in the middle only where two are not enough.
#include "app/sample_files.h"
#include "app/save_note.h"
#include "app/save_recording.h"
#include "app/status_text.h"
#include "editor/controls/fitted_label.h"
#include "editor/play_panel.h"
#include "tests/ui/draw_test_surface.h"
#include "ui/shared_pointer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Tindral {
namespace {

constexpr const char* kEllipsis = "\xE2\x80\xA6";

// The widest sound name a preset can be saved under (40 characters), and a longer one that
// a preset file on disk or a host's state may carry.
const std::string kWideName(40, 'W');
const std::string kLongName = "Glass Heat Pad with a Very Long Name That Goes On and On Past Any Box Width";
// A MIDI port name as long as the sequencer allows (63 bytes).
const std::string kLongDevice = "USB MIDI Keyboard Controller with Pads and Faders Port 1 MIDI 1";

std::vector<std::string> messages() {
  std::vector<std::string> texts = {kRecordingStartedMessage, kNothingRecordedMessage,
                                    kRecordingFailedMessage,  kRecordingNotStartedMessage,
                                    kNoteFailedMessage,       "Saved Tindral Init C3.wav"};
  for (const std::string& sound : {kWideName, kLongName, std::string("Glass Heat Pad")}) {
    texts.push_back(savedMessage("Tindral " + sound + " " + sampleTimeStamp(0) + " (999).wav"));
    texts.push_back(savedMessage("Tindral " + sound + " C#-1 (999).wav"));
  }
  return texts;
}

std::vector<std::string> statusLines() {
  const std::vector<std::string> midi = {
      midiStatusText({}, {}), midiStatusText({}, {kLongDevice}), midiStatusText({kLongDevice}, {}),
      midiStatusText({kLongDevice, "Pads", "Drums"}, {}), midiStatusText({std::string(63, 'W')}, {})};
  std::vector<std::string> texts;
  for (const std::string& m : midi) {
    texts.push_back(m);
    texts.push_back(soundStatusText(m, 192000));
    texts.push_back(noDeviceStatusText(m));
    texts.push_back(failingDeviceStatusText(m));
  }
  return texts;
}

void expectAllFit(ui::CTextLabel* made, const std::vector<std::string>& texts) {
  ui::SharedPointer<ui::CTextLabel> label(made, false);
  auto* fitted = dynamic_cast<FittedLabel*>(label.get());
  ASSERT_NE(fitted, nullptr);
  EXPECT_EQ(fitted->maxLines(), 2);
  ui::test::DrawSurface surface(1000, 800);
  ui::CDrawContext& context = surface.context();
  context.setFont(label->getFont());
  const ui::CCoord width = label->getTextRect().getWidth();
  for (const std::string& text : texts) {
    const std::vector<std::string> lines = fitTextLines(context, text, width, fitted->maxLines());
    ASSERT_FALSE(lines.empty()) << text;
    EXPECT_LE(lines.size(), 2u) << text;
    std::string joined;
    for (const std::string& line : lines) {
      EXPECT_LE(context.getStringWidth(line), width) << "\"" << line << "\" of \"" << text << "\"";
      joined += line;
    }
    // Nothing is lost that fits: a text is shortened only where it runs past two lines,
    // and then its beginning and its end (the date, ".wav") stay.
    if (joined.find(kEllipsis) == std::string::npos) {
      size_t at = 0, kept = 0;
      for (const std::string& line : lines) {
        at = text.find(line, at);
        ASSERT_NE(at, std::string::npos) << "\"" << line << "\" is not in \"" << text << "\"";
        at += line.size();
        kept += line.size();
      }
      // Only the break itself goes: a space, or the status line's "  ·  " (six bytes).
      EXPECT_GE(kept + 6 * (lines.size() - 1), text.size()) << text;
    } else {
      EXPECT_TRUE(text.starts_with(lines.front().substr(0, 5))) << lines.front();
      EXPECT_TRUE(text.ends_with(lines.back().substr(lines.back().size() - 4))) << lines.back();
    }
  }
}

TEST(PanelTexts, EveryMessageFitsTheMessageLine) {
  expectAllFit(PlayPanel::newMessageLabel(), messages());
}

TEST(PanelTexts, EveryStatusFitsTheStatusLine) {
  expectAllFit(PlayPanel::newStatusLabel(), statusLines());
}

TEST(PanelTexts, LinesBreakAtSpacesAndTheStatusPartsSplitAtTheirDot) {
  ui::SharedPointer<ui::CTextLabel> status(PlayPanel::newStatusLabel(), false);
  ui::test::DrawSurface surface(1000, 800);
  surface.context().setFont(status->getFont());
  const ui::CCoord width = status->getTextRect().getWidth();
  const std::string line = soundStatusText(midiStatusText({}, {}), 48000);
  EXPECT_EQ(fitTextLines(surface.context(), line, width, 2),
            (std::vector<std::string>{"no MIDI keyboard (use the keys)", "sound: 48.0 kHz"}));
  EXPECT_EQ(fitTextLines(surface.context(), "sound: 48.0 kHz", width, 2),
            (std::vector<std::string>{"sound: 48.0 kHz"}));
  EXPECT_TRUE(fitTextLines(surface.context(), "", width, 2).empty());

  // A word wider than the line is broken inside it; one line only is shortened in the middle.
  const std::vector<std::string> broken = fitTextLines(surface.context(), std::string(80, 'W'), width, 2);
  ASSERT_EQ(broken.size(), 2u);
  EXPECT_EQ(broken[0].find(kEllipsis), std::string::npos);
  EXPECT_NE(broken[1].find(kEllipsis), std::string::npos);
  const std::vector<std::string> one =
      fitTextLines(surface.context(), "Saved " + kLongName + ".wav", width, 1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_TRUE(one[0].starts_with("Saved Glass")) << one[0];
  EXPECT_TRUE(one[0].ends_with("Width.wav")) << one[0];
  EXPECT_LE(surface.context().getStringWidth(one[0]), width);
}

}  // namespace
}  // namespace Tindral
